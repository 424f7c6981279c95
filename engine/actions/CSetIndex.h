#pragma once
#include "engine/actions/CXFormsActionElement.h"
#include "engine/actions/IXFormsAction.h"
#include "engine/framework/ElementClassIds.h"

// setindex: makes an item of a repeat current.
struct IXFormsSetIndex : IXFormsAction {
    static constexpr IID iid{0x4b9e27d0, 0x8c13, 0x4a6f, {0xb5, 0x02, 0x9e, 0x61, 0x3d, 0xc8, 0x47, 0x1a}};
    using Base = IXFormsAction;

protected:
    ~IXFormsSetIndex() = default;
};

// setindex: "index" (evaluated in the action's context, truncated toward
// zero) becomes the index of the repeat "repeat" names; below 1 the first
// item, past the last item the last one becomes current.
class CSetIndex : public CXFormsActionElement<CSetIndex, IXFormsSetIndex> {
public:
    HRESULT Perform(IDOMEventObject* event);

private:
    ComPtr<IUnknown> compiledIndex_;
};
