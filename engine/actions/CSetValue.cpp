#include "engine/actions/CSetValue.h"

#include "common/ServerObject.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IMDGraph.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"

namespace {

constexpr std::int32_t kStringType = 2;

struct Registrar {
    Registrar() { class_table::Register(CLSID_SetValue, {}, &ServerObject<CSetValue>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SetValue); }
} registrar;

}  // namespace

// The binding is resolved afresh at every run: an earlier action of the
// same run may have moved it.
HRESULT CSetValue::Perform(IDOMEventObject*)
{
    resetReleaseCycle();
    UpdateEvaluationContext();
    if (!isBound() || !contextNode()) return S_OK;
    Variant value;
    if (compiledValue_ || attribute("value")) {
        ComPtr<IUnknown> expression = CompiledAttribute(compiledValue_, "value", kStringType);
        // A value that cannot be read writes nothing rather than a wrong text.
        if (!expression) return S_OK;
        if (FAILED(EvalExpression(expression.get(), &value))) {
            xforms_exceptions::ReportXPathError(contextSelf(), htmlElement(), "value",
                                                attribute("value").value_or(""));
            return S_OK;
        }
    } else {
        BStr text;
        htmlElement()->get_innerText(&text);
        value = Variant(text);
    }
    return WriteValue(value);
}

// A value that differs from the node's is written through the graph; the
// model then recalculates, revalidates and refreshes when the action run
// ends. A write the graph refuses (a readonly node) asks for nothing.
HRESULT CSetValue::WriteValue(const Variant& value)
{
    ComPtr<IMDGraph> dependencies = graph();
    ComPtr<IXFormsModel> owner = model();
    if (!dependencies || !owner) return E_FAIL;
    Variant text;
    if (FAILED(value.changeType(VT_BSTR, text))) return DISP_E_TYPEMISMATCH;
    Variant current;
    Variant currentText;
    dependencies->getNodeValue(contextNode(), &current);
    current.changeType(VT_BSTR, currentText);
    if (text.asString().str() == currentText.asString().str()) return S_OK;
    HRESULT hr = dependencies->setNodeValueAndMark(contextNode(), text);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    return owner->RequestUpdates(IXFormsModel::kRecalculate | IXFormsModel::kRevalidate |
                                 IXFormsModel::kRefresh);
}
