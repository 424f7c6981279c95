#pragma once
#include "engine/framework/IXFormsEvaluationContext.h"

// An element of the form that a renderer draws: every form control.
struct IXFormsRenderPoint : IXFormsEvaluationContext {
    static constexpr IID iid{0xa63afef2, 0x8984, 0x4a59, {0xa7, 0x1d, 0x32, 0xcb, 0x81, 0x51, 0x40, 0x3e}};
    using Base = IXFormsEvaluationContext;

protected:
    ~IXFormsRenderPoint() = default;
};
