/*
 * Draws a trigger as a push button captioned with the control's label. FireRefresh disables it
 * while the control is not relevant, and OnWidgetEvent turns a click into DOMActivate on the
 * control.
 */
#include "engine/render/CTriggerRender.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsControl.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_TriggerRender, {}, &ServerObject<CTriggerRender>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_TriggerRender); }
} registrar;

}  // namespace

HRESULT CTriggerRender::FireInit()
{
    // The widget is subscribed before the first refresh, so its clicks reach OnWidgetEvent.
    BuildWidget("<button></button>");
    SubscribeWidget();
    CopyLabel();
    return FireRefresh();
}

HRESULT CTriggerRender::FireRefresh()
{
    ComPtr<IXFormsControl> control = OwningControl();
    if (!control) return S_OK;
    VARIANT_BOOL relevant = VARIANT_TRUE;
    control->isRelevant(&relevant);
    PutWidgetProperty("disabled", Variant(!IsTrue(relevant)));
    return S_OK;
}

// A button of a control that is not relevant is disabled and gets no click.
bool CTriggerRender::OnWidgetEvent(const std::string& type)
{
    // Every other event passes through and keeps its default action.
    if (type != "click") return true;
    if (ComPtr<IXFormsControl> control = OwningControl()) control->dispatchXFormsEvent(BStr("DOMActivate"));
    return true;
}
