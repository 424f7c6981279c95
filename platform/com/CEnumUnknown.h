#pragma once
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/IEnumUnknown.h"

// An enumerator over its own snapshot of references, so it stays valid
// whatever happens to the collection it was taken from.
class CEnumUnknown : public ComObject<IEnumUnknown> {
public:
    explicit CEnumUnknown(std::vector<ComPtr<IUnknown>> items) : items_(std::move(items)) {}

    HRESULT Next(ULONG count, IUnknown** objects, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumUnknown** copy) override;

private:
    std::vector<ComPtr<IUnknown>> items_;
    std::size_t position_ = 0;
};

// The objects an enumerator has left, in its order, with a reference each;
// none for a null enumerator.
std::vector<ComPtr<IUnknown>> ReadAll(IEnumUnknown* objects);
