#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/com/IUnknown.h"

// Owns one counted reference to an interface. Ordinary code never calls
// AddRef or Release by hand.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* pointer) : pointer_(pointer) { addRef(); }
    ComPtr(const ComPtr& other) : pointer_(other.pointer_) { addRef(); }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& other) : pointer_(other.get())
    {
        addRef();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(ComPtr<U>&& other) noexcept : pointer_(other.detach())
    {
    }
    ~ComPtr() { release(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(pointer_, other.pointer_);
        return *this;
    }

    // Takes over a reference that the caller already owns.
    static ComPtr attach(T* pointer)
    {
        ComPtr result;
        result.pointer_ = pointer;
        return result;
    }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(pointer_, nullptr); }

    void reset() { ComPtr().swap(*this); }
    void swap(ComPtr& other) noexcept { std::swap(pointer_, other.pointer_); }

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // Out-parameter slots: the previous reference is released first.
    T** put()
    {
        reset();
        return &pointer_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // QueryInterface for U; empty when the object does not answer for it.
    template <class U>
    ComPtr<U> query() const
    {
        ComPtr<U> result;
        if (pointer_) pointer_->QueryInterface(U::iid, result.putVoid());
        return result;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.pointer_ == b.pointer_; }

private:
    void addRef()
    {
        if (pointer_) pointer_->AddRef();
    }
    void release()
    {
        if (pointer_) std::exchange(pointer_, nullptr)->Release();
    }

    T* pointer_ = nullptr;
};

// The canonical IUnknown of an object: the key of node identity.
inline ComPtr<IUnknown> IdentityOf(IUnknown* object)
{
    ComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IUnknown::iid, identity.putVoid());
    return identity;
}

// Whether two interface pointers reach the same object.
inline bool SameIdentity(IUnknown* first, IUnknown* second)
{
    return IdentityOf(first) == IdentityOf(second);
}

template <class T>
ComPtr<IUnknown> IdentityOf(const ComPtr<T>& object)
{
    return object ? object.template query<IUnknown>() : ComPtr<IUnknown>();
}

// Writes an interface into an out pointer with its own reference.
template <class T>
HRESULT ReturnInterface(const ComPtr<T>& object, T** out)
{
    if (!out) return E_POINTER;
    *out = ComPtr<T>(object).detach();
    return *out ? S_OK : S_FALSE;
}
