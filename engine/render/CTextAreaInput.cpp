/*
 * Draws a control as a textarea. FireRefresh copies the value, relevance and read-only state into
 * it, and a change event writes the field's text back to the control.
 */
#include "engine/render/CTextAreaInput.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsControl.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_TextAreaInput, {}, &ServerObject<CTextAreaInput>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_TextAreaInput); }
} registrar;

}  // namespace

HRESULT CTextAreaInput::FireInit()
{
    BuildWidget("<textarea></textarea>");
    SubscribeWidget();
    return FireRefresh();
}

HRESULT CTextAreaInput::FireRefresh()
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control) return S_OK;
    Variant value;
    control->getValue(&value);
    VARIANT_BOOL readonly = VARIANT_FALSE;
    VARIANT_BOOL relevant = VARIANT_TRUE;
    control->isReadonly(&readonly);
    control->isRelevant(&relevant);
    PutWidgetProperty("disabled", Variant(!IsTrue(relevant)));
    PutWidgetProperty("readOnly", Variant(IsTrue(readonly)));
    // A value that is not a string shows as an empty field.
    PutWidgetProperty("value", value.type() == VT_BSTR ? value : Variant(BStr("")));
    return S_OK;
}

bool CTextAreaInput::OnWidgetEvent(const std::string& type)
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control || type != "change") return true;
    Variant text;
    // The widget's value is converted to a string; if that fails, text is not a string and an
    // empty string is written instead.
    WidgetProperty("value").changeType(VT_BSTR, text);
    control->setValue(text.type() == VT_BSTR ? text : Variant(BStr("")));
    return true;
}
