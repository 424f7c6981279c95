/*
 * Keeps a label in step with its parent and its binding. StaticChange refreshes the state classes
 * once the label is ready. It hides the label when the parent is a container that reports its
 * label invisible. It sends the text, bound value or own content, either to that container's
 * caption or into the label. HidingContainer supplies the parent test for both StaticChange and
 * get_descendentDependent.
 */
#include "engine/controls/CXFormsLabel.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsSpecialLabelContainer.h"
#include "platform/browser/IHTMLElement2.h"
#include "platform/browser/IHTMLStyle.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_XFormsLabel, {}, &ServerObject<CXFormsLabel>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_XFormsLabel); }
} registrar;

}  // namespace

const CXFormsLabel::Table& CXFormsLabel::Members()
{
    static const Table table(ElementMembers());
    return table;
}

// The parent as a label container, and whether it shows its label; a parent
// that is no container shows it.
ComPtr<IXFormsSpecialLabelContainer> CXFormsLabel::HidingContainer(bool* visible)
{
    *visible = true;
    ComPtr<IHTMLElement> parent;
    // No HTML element, or a failed or null parent, counts as no container, and the label stays
    // visible.
    if (!htmlElement() || FAILED(htmlElement()->get_parentElement(parent.put())) || !parent) return {};
    ComPtr<IXFormsSpecialLabelContainer> container = parent.query<IXFormsSpecialLabelContainer>();
    if (!container) return {};
    VARIANT_BOOL shown = VARIANT_TRUE;
    // If IsLabelVisible fails, shown keeps true.
    container->IsLabelVisible(&shown);
    *visible = IsTrue(shown);
    return container;
}

HRESULT CXFormsLabel::StaticChange()
{
    // The result is S_FALSE before the label is ready, but display and text are still updated.
    HRESULT hr = S_FALSE;
    if (isReady()) {
        hr = ReadStateFlags();
        if (SUCCEEDED(hr)) RefreshStateClasses();
    }
    IHTMLElement* label = htmlElement();
    if (!label) return hr;
    bool visible = true;
    ComPtr<IXFormsSpecialLabelContainer> container = HidingContainer(&visible);
    ComPtr<IHTMLStyle> runtimeStyle;
    if (ComPtr<IHTMLElement2> styled = ComPtr<IHTMLElement>(label).query<IHTMLElement2>())
        styled->get_runtimeStyle(runtimeStyle.put());
    // An empty display clears the override. The style is touched only under a container, so labels
    // elsewhere keep theirs.
    if (runtimeStyle && container) runtimeStyle->put_display(BStr(visible ? "" : "none"));

    if (isBound()) {
        BStr text("");
        Variant value;
        // A failed or non-string value leaves the text empty, which clears what the label shows.
        if (contextNode() && SUCCEEDED(GetValue(&value)) && value.type() == VT_BSTR) text = value.asString();
        if (container && !visible)
            container->SetCaption(text);
        else
            label->put_innerText(text);
    } else if (container && !visible) {
        // An unbound hidden label passes its own text up as the caption. An unbound visible one is
        // left as it is.
        BStr text;
        label->get_innerText(&text);
        container->SetCaption(text);
    }
    return hr;
}

HRESULT CXFormsLabel::get_descendentDependent(VARIANT_BOOL* dependent)
{
    if (!dependent) return E_POINTER;
    bool visible = true;
    ComPtr<IXFormsSpecialLabelContainer> container = HidingContainer(&visible);
    *dependent = ToVariantBool(container && !visible && !isBound());
    return S_OK;
}
