#include "engine/actions/CSetValue.h"

#include "common/ServerObject.h"
#include "engine/framework/XFormsExceptions.h"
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
    return SetValue(value);
}
