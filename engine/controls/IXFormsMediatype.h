#pragma once
#include "engine/framework/IXFormsEvaluationContext.h"

// The mediatype element of an upload: receives the chosen file's type.
struct IXFormsMediatype : IXFormsEvaluationContext {
    static constexpr IID iid{0x99a617b1, 0x2658, 0x4c8c, {0x85, 0x4e, 0x86, 0xbe, 0xb0, 0x66, 0x20, 0xf0}};
    using Base = IXFormsEvaluationContext;

protected:
    ~IXFormsMediatype() = default;
};
