#pragma once
#include "engine/framework/IXFormsEvaluationContext.h"

// The filename element of an upload: receives the chosen file's name.
struct IXFormsFilename : IXFormsEvaluationContext {
    static constexpr IID iid{0xb9cf7e03, 0x1111, 0x40df, {0x98, 0x94, 0xb8, 0x0d, 0x71, 0xd7, 0x43, 0xd1}};
    using Base = IXFormsEvaluationContext;

protected:
    ~IXFormsFilename() = default;
};
