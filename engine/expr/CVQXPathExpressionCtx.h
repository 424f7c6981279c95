#pragma once
#include "engine/expr/IVQXPathExpressionCtx.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

class CVQXPathExpression;

// The context object of one evaluation, registered under the context
// namespace. Each evaluation gets a fresh one.
class CVQXPathExpressionCtx : public DispatchObject<CVQXPathExpressionCtx, ComObject<IVQXPathExpressionCtx>> {
public:
    // The expression outlives this object: the processor that holds this
    // object belongs to the expression.
    explicit CVQXPathExpressionCtx(CVQXPathExpression* expression) : expression_(expression) {}

    HRESULT Predicate(IDispatch* nodes, IUnknown** resultSet) override;
    HRESULT AxisSteps(IDispatch* nodes, IUnknown** resultSet) override;
    HRESULT PredicateVal(const Variant& value, long* zero) override;
    HRESULT AxisStepsVal(const Variant& value, long* zero) override;
    HRESULT contextsize(long* size) override;
    HRESULT contextPosition(long* position) override;
    HRESULT result(const Variant& value, long* unused) override;

    static const DispatchTable<CVQXPathExpressionCtx>& Members();

private:
    HRESULT CollectValue(const Variant& value, bool predicate, long* zero);

    CVQXPathExpression* expression_;
};
