/*
 * Registers the hint class, gives it the control members, and on a static change copies its text
 * to its parent control.
 */
#include "engine/controls/CHint.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Hint, {}, &ServerObject<CHint>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Hint); }
} registrar;

}  // namespace

const CHint::Table& CHint::Members()
{
    static const Table table(ControlMembers());
    return table;
}

HRESULT CHint::StaticChange()
{
    ComPtr<IHTMLElement> parent;
    // A hint with no element or no parent is left alone and still reports success.
    if (!htmlElement() || FAILED(htmlElement()->get_parentElement(parent.put())) || !parent) return S_OK;
    ComPtr<IXFormsControl> control = parent.query<IXFormsControl>();
    // A parent whose behaviour is not a control gets no hint.
    if (!control) return S_OK;
    BStr text;
    htmlElement()->get_innerText(&text);
    control->SetHintText(text);
    return S_OK;
}

HRESULT CHint::get_descendentDependent(VARIANT_BOOL* dependent)
{
    if (!dependent) return E_POINTER;
    *dependent = ToVariantBool(!isBound());
    return S_OK;
}
