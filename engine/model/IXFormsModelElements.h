#pragma once
#include <vector>

#include "engine/framework/IXFormsEvaluationContext.h"
#include "platform/com/ComPtr.h"

struct IHTMLElement;
struct IXFormsRepeat;

// The model's table of the context elements bound to it, which its refresh
// and the repeat index adjustments read instead of searching the page. An
// element enters once it knows its model and leaves before it lets go of
// the model; it reports every refresh flag it raises, so that an
// incremental refresh visits only the elements whose flags are up.
struct IXFormsModelElements : IUnknown {
    static constexpr IID iid{0x5b0e7a3c, 0x9f21, 0x4d68, {0xa4, 0x17, 0x3e, 0x82, 0xc6, 0x0b, 0x51, 0xd9}};
    using Base = IUnknown;

    // `html` is the element's HTML element, by which the model finds it in
    // document order and among the ancestors of other elements.
    virtual HRESULT AttachContextElement(IXFormsEvaluationContext* element, IHTMLElement* html) = 0;
    virtual HRESULT DetachContextElement(IXFormsEvaluationContext* element) = 0;
    // The element's static or dynamic flag went up (or its binding reads
    // as dynamic whatever its flag says).
    virtual HRESULT FlagRaised(IXFormsEvaluationContext* element) = 0;
    // The element showed a value outside a refresh (its renderer started
    // after the refresh that bound it): the descendant-dependent elements
    // around it (an item's label, its select1) show theirs again, innermost
    // first.
    virtual HRESULT ShownValueChanged(IHTMLElement* html) = 0;
    // The repeats bound to the model that are in the page, in document order.
    virtual HRESULT GetRepeats(std::vector<ComPtr<IXFormsRepeat>>* repeats) = 0;

protected:
    ~IXFormsModelElements() = default;
};
