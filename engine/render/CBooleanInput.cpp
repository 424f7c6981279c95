/*
 * Registers the check-box renderer in the class table and drives its widget. FireInit builds the
 * box, subscribes to it and refreshes once. Each refresh reads the owning control's value and
 * relevance into the box, and a click writes the box's new state back as text.
 */
#include "engine/render/CBooleanInput.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsControl.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    // The static registrar ties the class id's registration to module load and its removal to
    // unload.
    Registrar() { class_table::Register(CLSID_BooleanInput, {}, &ServerObject<CBooleanInput>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_BooleanInput); }
} registrar;

}  // namespace

HRESULT CBooleanInput::FireInit()
{
    BuildWidget("<input type='checkbox'/>");
    SubscribeWidget();
    return FireRefresh();
}

// Only "true" and "1", exactly, tick the box.
HRESULT CBooleanInput::FireRefresh()
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control) return S_OK;
    Variant value;
    control->getValue(&value);
    VARIANT_BOOL relevant = VARIANT_TRUE;
    control->isRelevant(&relevant);
    PutWidgetProperty("disabled", Variant(!IsTrue(relevant)));
    // A value that is not a string counts as unticked.
    const std::string text = value.type() == VT_BSTR ? value.asString().str() : std::string();
    PutWidgetProperty("checked", Variant(text == "true" || text == "1"));
    return S_OK;
}

// The box has already changed when the click arrives; cancelling the click
// puts it back.
bool CBooleanInput::OnWidgetEvent(const std::string& type)
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control || type != "click") return true;
    VARIANT_BOOL readonly = VARIANT_FALSE;
    control->isReadonly(&readonly);
    // Returning false cancels the click, so the box goes back to its earlier state.
    if (IsTrue(readonly)) return false;
    Variant checked;
    // If conversion fails, checked is not VT_BOOL, and "false" is written.
    WidgetProperty("checked").changeType(VT_BOOL, checked);
    const bool ticked = checked.type() == VT_BOOL && checked.asBool();
    control->setValue(Variant(BStr(ticked ? "true" : "false")));
    return true;
}
