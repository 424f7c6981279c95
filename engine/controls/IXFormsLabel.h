#pragma once
#include "engine/framework/IXFormsEvaluationContext.h"

// The label element: its text or bound value, or the caption of a parent
// that draws its own.
struct IXFormsLabel : IXFormsEvaluationContext {
    static constexpr IID iid{0x8cedde06, 0x8743, 0x49cd, {0xae, 0x07, 0x30, 0xdf, 0x69, 0x20, 0xb9, 0xbc}};
    using Base = IXFormsEvaluationContext;

protected:
    ~IXFormsLabel() = default;
};
