/*
 * Registers the text-field renderer. FireInit builds the field from WidgetHtml, subscribes to it
 * and refreshes. Each refresh pushes value, read-only and relevance. Widget events write the typed
 * text or report focus moves.
 */
#include "engine/render/CFullInputRender.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsControl.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_FullInputRender, {}, &ServerObject<CFullInputRender>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_FullInputRender); }
} registrar;

}  // namespace

const char* CFullInputRender::WidgetHtml() const
{
    return "<input type='text'/>";
}

HRESULT CFullInputRender::FireInit()
{
    // WidgetHtml is virtual, so a subclass's markup is used here.
    BuildWidget(WidgetHtml());
    SubscribeWidget();
    return FireRefresh();
}

HRESULT CFullInputRender::FireRefresh()
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control) return E_FAIL;
    Variant value;
    control->getValue(&value);
    VARIANT_BOOL readonly = VARIANT_FALSE;
    VARIANT_BOOL relevant = VARIANT_TRUE;
    control->isReadonly(&readonly);
    control->isRelevant(&relevant);
    PutWidgetProperty("readOnly", Variant(IsTrue(readonly)));
    PutWidgetProperty("disabled", Variant(!IsTrue(relevant)));
    // A value that is not a string shows as an empty field.
    return PutWidgetProperty("value", value.type() == VT_BSTR ? value : Variant(BStr("")));
}

bool CFullInputRender::OnWidgetEvent(const std::string& type)
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control) return true;
    if (type == "change") {
        Variant text;
        // Text that will not convert is written as an empty string.
        WidgetProperty("value").changeType(VT_BSTR, text);
        control->setValue(text.type() == VT_BSTR ? text : Variant(BStr("")));
    } else if (type == "focus") {
        // Only focus and blur are reported; other events just pass with true.
        control->dispatchXFormsEvent(BStr("DOMFocusIn"));
    } else if (type == "blur") {
        control->dispatchXFormsEvent(BStr("DOMFocusOut"));
    }
    return true;
}
