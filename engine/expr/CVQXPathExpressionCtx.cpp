/*
 * Carries calls from the running stylesheet to the expression that owns this object, and keeps no
 * state besides the pointer to that expression. Node sets passed to Predicate and AxisSteps, or to
 * their Val forms, are recorded through Collect as predicate or path dependencies. contextsize and
 * contextPosition report the numbers the expression stored before the run, and result gives the
 * expression its value.
 */
#include "engine/expr/CVQXPathExpressionCtx.h"

#include "engine/expr/CVQXPathExpression.h"

HRESULT CVQXPathExpressionCtx::Predicate(IDispatch* nodes, IUnknown** resultSet)
{
    return expression_->Collect(nodes, resultSet, true);
}

HRESULT CVQXPathExpressionCtx::AxisSteps(IDispatch* nodes, IUnknown** resultSet)
{
    return expression_->Collect(nodes, resultSet, false);
}

HRESULT CVQXPathExpressionCtx::PredicateVal(const Variant& value, long* zero)
{
    return CollectValue(value, true, zero);
}

HRESULT CVQXPathExpressionCtx::AxisStepsVal(const Variant& value, long* zero)
{
    return CollectValue(value, false, zero);
}

// Values that are not node sets (numbers, strings, booleans) depend on
// nothing by themselves and are ignored.
HRESULT CVQXPathExpressionCtx::CollectValue(const Variant& value, bool predicate, long* zero)
{
    // The out value is zero whether or not the value was a node set.
    if (zero) *zero = 0;
    // Only a dispatch value goes on to Collect, which records nodes only when it is a node list.
    if (value.type() != VT_DISPATCH) return S_OK;
    // No result set is asked for, so Collect only records the nodes.
    return expression_->Collect(value.asDispatch(), nullptr, predicate);
}

HRESULT CVQXPathExpressionCtx::contextsize(long* size)
{
    if (!size) return E_POINTER;
    *size = expression_->contextSize();
    return S_OK;
}

HRESULT CVQXPathExpressionCtx::contextPosition(long* position)
{
    // The stored position is zero based and the stylesheet sees it one based: the default position
    // 0 is reported as 1.
    if (!position) return E_POINTER;
    *position = expression_->contextPosition() + 1;
    return S_OK;
}

HRESULT CVQXPathExpressionCtx::result(const Variant& value, long*)
{
    expression_->storeResult(value);
    return S_OK;
}

namespace {

using Self = CVQXPathExpressionCtx;
// Reads the one argument of a call from the stylesheet.
HRESULT SingleArgument(const DispatchArguments& arguments, const Variant*& argument)
{
    // Zero or two arguments fail here, before anything is stored, so the run counts as having
    // reached no result.
    if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
    argument = &arguments[0];
    return S_OK;
}

}  // namespace

const DispatchTable<CVQXPathExpressionCtx>& CVQXPathExpressionCtx::Members()
{
    using dispatch::Method;
    static const DispatchTable<Self> table{
        {1, "Predicate", Method(&Self::Predicate)},
        {2, "AxisSteps", Method(&Self::AxisSteps)},
        {3, "PredicateVal", Method(&Self::PredicateVal)},
        {4, "AxisStepsVal", Method(&Self::AxisStepsVal)},
        {5, "contextsize", Method(&Self::contextsize)},
        {6, "contextPosition", Method(&Self::contextPosition)},
        {7, "result",
         [](Self& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             const Variant* argument = nullptr;
             if (HRESULT hr = SingleArgument(arguments, argument); FAILED(hr)) return hr;
             // The call's own value is an empty string, so the stylesheet's
             // text output stays empty.
             if (result) *result = Variant(BStr(""));
             // storeResult also marks the run as having reached its result, which RunEvaluation
             // checks afterwards.
             return self.result(*argument, nullptr);
         }},
    };
    return table;
}
