/*
 * Draws a trigger as a link whose inline script activates the control. FireInit subscribes to no
 * widget events, and FireRefresh only disables the anchor while the control is not relevant.
 */
#include "engine/render/CMinimalTrigger.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsControl.h"
#include "platform/browser/IHTMLElement3.h"
#include "platform/com/ClassTable.h"

namespace {

// Registers the class during static initialisation and unregisters it during static destruction.
struct Registrar {
    Registrar() { class_table::Register(CLSID_MinimalTrigger, {}, &ServerObject<CMinimalTrigger>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_MinimalTrigger); }
} registrar;

// The link activates its control (the anchor's grandparent) only while the
// control is relevant, and never navigates.
constexpr const char* kLinkHtml =
    "<a href='javascript:' onclick='javascript:if(parentNode.parentNode.relevant)"
    "parentNode.parentNode.dispatchXFormsEvent(\"DOMActivate\"); return false;'></a>";

}  // namespace

HRESULT CMinimalTrigger::FireInit()
{
    BuildWidget(kLinkHtml);
    CopyLabel();
    return FireRefresh();
}

HRESULT CMinimalTrigger::FireRefresh()
{
    ComPtr<IXFormsControl> control = OwningControl();
    // The disabled property is set through IHTMLElement3; without that interface or a control,
    // nothing changes.
    ComPtr<IHTMLElement3> anchor = ComPtr<IHTMLElement>(widget()).query<IHTMLElement3>();
    if (!control || !anchor) return S_OK;
    VARIANT_BOOL relevant = VARIANT_TRUE;
    control->isRelevant(&relevant);
    anchor->put_disabled(ToVariantBool(!IsTrue(relevant)));
    return S_OK;
}
