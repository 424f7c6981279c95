#pragma once
#include "engine/framework/IXFormsEvaluationContext.h"

struct IDOMEventObject;

// An element that does work when an event reaches it: the actions, and the
// listener element, which does no work of its own.
struct IXFormsAction : IXFormsEvaluationContext {
    static constexpr IID iid{0x8fcec7d1, 0x715d, 0x4d3c, {0xb7, 0x97, 0x27, 0x56, 0x39, 0xd1, 0x8d, 0x6c}};
    using Base = IXFormsEvaluationContext;

    // The element's own work for the event; a failure means "stop".
    virtual HRESULT PerformAction(IDOMEventObject* event) = 0;

protected:
    ~IXFormsAction() = default;
};
