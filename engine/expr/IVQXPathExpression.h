#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

// A compiled expression, evaluated against a context node. Context positions
// are counted from 0; position() reports position + 1.
struct IVQXPathExpression : IDispatch {
    static constexpr IID iid{0x8a5d25c9, 0xf69a, 0x4ccd, {0xa2, 0x7e, 0xb4, 0xaa, 0x77, 0xc0, 0x4e, 0xfa}};
    using Base = IDispatch;

    // S_OK with the result; S_FALSE when the evaluation failed at run time,
    // with the result left untouched.
    virtual HRESULT evaluate(IUnknown* contextNode, long contextPosition, long contextSize,
                             Variant* result) = 0;
    // A copy of the source text ("" when none).
    virtual HRESULT get_expression(BStr* expression) = 0;

protected:
    ~IVQXPathExpression() = default;
};
