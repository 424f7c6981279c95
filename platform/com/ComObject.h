#pragma once
#include <atomic>
#include <type_traits>
#include <utility>

#include "platform/com/ComPtr.h"

namespace com_detail {

// Does an interface, or one of the interfaces it derives from, have this id?
// Each interface names its parent as `Base`; the chain ends at IUnknown.
template <class I>
bool FindInChain(I* self, const IID& iid, void** object)
{
    if constexpr (std::is_same_v<I, IUnknown>) {
        return false;
    } else {
        if (iid == I::iid) {
            *object = self;
            return true;
        }
        return FindInChain<typename I::Base>(self, iid, object);
    }
}

template <class First, class...>
struct FirstOf {
    using type = First;
};

}  // namespace com_detail

// Reference counting and interface query for a class that answers for the
// listed interfaces (and their bases). The first listed interface supplies the
// canonical IUnknown, the object's identity.
template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::iid) {
            *object = canonicalUnknown();
        } else if (!(com_detail::FindInChain<Interfaces>(static_cast<Interfaces*>(this), iid, object) ||
                     ...)) {
            return QueryOtherInterface(iid, object);
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        ULONG remaining = --references_;
        if (remaining == 0) delete this;
        return remaining;
    }

    // Whether someone besides the asker holds a reference: an owner that
    // hands an object out and would reuse it afterwards asks this first.
    bool isShared() const { return references_.load(std::memory_order_acquire) > 1; }

    IUnknown* canonicalUnknown()
    {
        using First = typename com_detail::FirstOf<Interfaces...>::type;
        return static_cast<IUnknown*>(static_cast<First*>(this));
    }

protected:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    // Interfaces the object answers for beyond its own list (an element that
    // hands out its behaviour, for example). On success it must set *object
    // to a pointer that already holds a reference.
    virtual HRESULT QueryOtherInterface(const IID&, void**) { return E_NOINTERFACE; }

private:
    std::atomic<ULONG> references_{0};
};

// Creates an object of a ComObject class and hands out the first reference.
template <class T, class... Arguments>
ComPtr<T> MakeObject(Arguments&&... arguments)
{
    return ComPtr<T>(new T(std::forward<Arguments>(arguments)...));
}
