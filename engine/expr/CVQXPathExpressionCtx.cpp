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
    if (zero) *zero = 0;
    if (value.type() != VT_DISPATCH) return S_OK;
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
using Handler = DispatchTable<Self>::Handler;

// Reads the one argument of a call from the stylesheet.
HRESULT SingleArgument(const DispatchArguments& arguments, const Variant*& argument)
{
    if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
    argument = &arguments[0];
    return S_OK;
}

Handler NodeSetCollector(HRESULT (Self::*collect)(IDispatch*, IUnknown**))
{
    return [collect](Self& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
        const Variant* argument = nullptr;
        if (HRESULT hr = SingleArgument(arguments, argument); FAILED(hr)) return hr;
        if (argument->type() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        ComPtr<IUnknown> resultSet;
        HRESULT hr = (self.*collect)(argument->asDispatch(), resultSet.put());
        if (result) *result = Variant(resultSet);
        return hr;
    };
}

Handler ValueCollector(HRESULT (Self::*collect)(const Variant&, long*))
{
    return [collect](Self& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
        const Variant* argument = nullptr;
        if (HRESULT hr = SingleArgument(arguments, argument); FAILED(hr)) return hr;
        long zero = 0;
        HRESULT hr = (self.*collect)(*argument, &zero);
        if (result) *result = Variant(static_cast<std::int32_t>(zero));
        return hr;
    };
}

Handler Counter(HRESULT (Self::*read)(long*))
{
    return [read](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
        long value = 0;
        HRESULT hr = (self.*read)(&value);
        if (result) *result = Variant(static_cast<std::int32_t>(value));
        return hr;
    };
}

}  // namespace

const DispatchTable<CVQXPathExpressionCtx>& CVQXPathExpressionCtx::Members()
{
    static const DispatchTable<Self> table{
        {1, "Predicate", NodeSetCollector(&Self::Predicate)},
        {2, "AxisSteps", NodeSetCollector(&Self::AxisSteps)},
        {3, "PredicateVal", ValueCollector(&Self::PredicateVal)},
        {4, "AxisStepsVal", ValueCollector(&Self::AxisStepsVal)},
        {5, "contextsize", Counter(&Self::contextsize)},
        {6, "contextPosition", Counter(&Self::contextPosition)},
        {7, "result",
         [](Self& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             const Variant* argument = nullptr;
             if (HRESULT hr = SingleArgument(arguments, argument); FAILED(hr)) return hr;
             // The call's own value is an empty string, so the stylesheet's
             // text output stays empty.
             if (result) *result = Variant(BStr(""));
             return self.result(*argument, nullptr);
         }},
    };
    return table;
}
