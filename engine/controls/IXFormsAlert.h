#pragma once
#include "engine/framework/IXFormsEvaluationContext.h"

// The alert element: shown while its control is invalid.
struct IXFormsAlert : IXFormsEvaluationContext {
    static constexpr IID iid{0x5db4d673, 0xe669, 0x4618, {0x97, 0x87, 0x73, 0xe8, 0xb5, 0x63, 0xcd, 0x99}};
    using Base = IXFormsEvaluationContext;

protected:
    ~IXFormsAlert() = default;
};
