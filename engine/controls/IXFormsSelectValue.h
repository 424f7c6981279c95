#pragma once
#include "engine/framework/IXFormsEvaluationContext.h"

// The value of an item: its bound node's value, or its own text.
struct IXFormsSelectValue : IXFormsEvaluationContext {
    static constexpr IID iid{0x8459d262, 0x7e53, 0x4fc4, {0xb2, 0x53, 0x0f, 0x43, 0xaf, 0xf1, 0x2a, 0x3b}};
    using Base = IXFormsEvaluationContext;

protected:
    ~IXFormsSelectValue() = default;
};
