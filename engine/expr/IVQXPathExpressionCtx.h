#pragma once
#include "platform/com/IDispatch.h"

// The object through which a running expression hands back its result, reads
// the caller's context position and size, and reports the node sets its paths
// reach. The expression's stylesheet calls it by name.
struct IVQXPathExpressionCtx : IDispatch {
    static constexpr IID iid{0xc277634f, 0x9ff2, 0x4336, {0xb8, 0xbf, 0x3d, 0xcd, 0x5a, 0x97, 0xa0, 0x13}};
    using Base = IDispatch;

    // Record a node set as predicate or path dependencies; the set itself is
    // handed back so that the stylesheet can iterate it.
    virtual HRESULT Predicate(IDispatch* nodes, IUnknown** resultSet) = 0;
    virtual HRESULT AxisSteps(IDispatch* nodes, IUnknown** resultSet) = 0;
    // The same for a value that may or may not be a node set; always yields 0.
    virtual HRESULT PredicateVal(const Variant& value, long* zero) = 0;
    virtual HRESULT AxisStepsVal(const Variant& value, long* zero) = 0;
    virtual HRESULT contextsize(long* size) = 0;
    // The caller's position plus 1.
    virtual HRESULT contextPosition(long* position) = 0;
    // Stores the expression's value in the expression's result slot.
    virtual HRESULT result(const Variant& value, long* unused) = 0;

protected:
    ~IVQXPathExpressionCtx() = default;
};
