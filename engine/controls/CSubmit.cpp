#include "engine/controls/CSubmit.h"

#include "common/ServerObject.h"
#include "engine/framework/XFormsExceptions.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Submit, {}, &ServerObject<CSubmit>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Submit); }
} registrar;

}  // namespace

const CSubmit::Table& CSubmit::Members()
{
    static const Table table(ControlMembers());
    return table;
}

HRESULT CSubmit::IsLabelVisible(VARIANT_BOOL* visible)
{
    if (!visible) return E_POINTER;
    *visible = VARIANT_FALSE;
    return S_OK;
}

HRESULT CSubmit::RunDefaultAction(const BStr& type, IDOMEventObject*)
{
    if (type.str() != "DOMActivate") return S_OK;
    std::optional<std::string> submission = attribute("submission");
    if (!submission) return S_OK;
    // No element of the engine answers as a submission yet, so whatever the
    // id names, it points to no submission element.
    xforms_exceptions::RaiseXFormsException(self(), htmlElement(), xforms_exceptions::kBindingException, 1211,
                                            {*submission});
    return S_OK;
}
