/*
 * Walks a private snapshot of references. Next hands them out from position_ onward, Skip and
 * Reset move position_, and Clone copies both the snapshot and the position. ReadAll drains any
 * enumerator one object at a time.
 */
#include "platform/com/CEnumUnknown.h"

HRESULT CEnumUnknown::Next(ULONG count, IUnknown** objects, ULONG* fetched)
{
    if (!objects && count > 0) return E_POINTER;
    ULONG taken = 0;
    while (taken < count && position_ < items_.size()) {
        // The temporary ComPtr adds a reference and detach leaves it with the caller, so each
        // object handed out is owned by the caller.
        objects[taken++] = ComPtr<IUnknown>(items_[position_++]).detach();
    }
    if (fetched) *fetched = taken;
    // Fewer than asked gives S_FALSE: asking for 3 with 2 left fetches 2.
    return taken == count ? S_OK : S_FALSE;
}

HRESULT CEnumUnknown::Skip(ULONG count)
{
    std::size_t left = items_.size() - position_;
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT CEnumUnknown::Reset()
{
    position_ = 0;
    return S_OK;
}

HRESULT CEnumUnknown::Clone(IEnumUnknown** copy)
{
    if (!copy) return E_POINTER;
    auto clone = MakeObject<CEnumUnknown>(items_);
    clone->position_ = position_;
    *copy = ComPtr<IEnumUnknown>(clone).detach();
    return S_OK;
}

std::vector<ComPtr<IUnknown>> ReadAll(IEnumUnknown* objects)
{
    std::vector<ComPtr<IUnknown>> read;
    IUnknown* object = nullptr;
    while (objects && objects->Next(1, &object, nullptr) == S_OK)
        read.push_back(ComPtr<IUnknown>::attach(object));
    return read;
}
