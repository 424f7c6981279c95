/*
 * Shows an output's value: a bound output reads its node, and an unbound one compiles its "value"
 * attribute and evaluates it in its parent's context. DynamicChange compiles the expression when
 * it is first needed.
 */
#include "engine/controls/COutput.h"

#include "common/ServerObject.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Output, {}, &ServerObject<COutput>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Output); }
} registrar;

// Passed as the result type both when compiling and when evaluating, so the two agree.
constexpr std::int16_t kStringResult = 2;

}  // namespace

const COutput::Table& COutput::Members()
{
    static const Table table(ControlMembers());
    return table;
}

// A binding wins over "value"; an output with neither shows nothing.
HRESULT COutput::getValue(Variant* value)
{
    if (!value) return E_POINTER;
    if (isBound()) return GetValue(value);
    ComPtr<IUnknown> expression;
    getCompiledExpression(expression.put());
    // With no compiled expression the variant is left as it came and the call still succeeds.
    if (!expression) return S_OK;
    ComPtr<IXFormsEvaluationContext> parent;
    if (FAILED(GetParentEvaluationContext(parent.put())) || !parent) return E_FAIL;
    std::uint32_t cookie = kUnknown;
    getUICookie(&cookie);
    return parent->UpdateUIExpression(cookie, kStringResult, expression.get(), value);
}

HRESULT COutput::DynamicChange()
{
    if (!isReady()) return S_FALSE;
    if (isBound()) return CControl::DynamicChange();
    ComPtr<IXFormsModel> owner = model();
    std::uint32_t cycle = kUnknown;
    if (owner) owner->GetReleaseCycleID(&cycle);
    // Later calls in the same release cycle return early, so an unbound output is re-read at most
    // once per cycle.
    if (cycle == valueCycle_) return S_FALSE;
    valueCycle_ = cycle;
    ComPtr<IUnknown> expression;
    getCompiledExpression(expression.put());
    if (!expression && attribute("value")) CompileValueExpression();
    StaticChange();
    return S_FALSE;
}

void COutput::CompileValueExpression()
{
    ComPtr<IXFormsModel> owner = model();
    const std::string text = attribute("value").value_or("");
    std::uint32_t cookie = kUnknown;
    getUICookie(&cookie);
    ComPtr<IUnknown> compiled;
    HRESULT hr =
        owner ? owner->createExpression(BStr(text), htmlElement(), kStringResult, compiled.put()) : E_FAIL;
    // A failed compile reports an XPath error and stores nothing, so a later cycle tries again.
    if (FAILED(hr) || !compiled) {
        xforms_exceptions::ReportXPathError(self(), htmlElement(), "value", text);
        return;
    }
    putCompiledExpression(compiled.get());
    CreateControlRendering();
}
