#include "engine/render/CFullSelectOne.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsAbstractSelect.h"
#include "engine/controls/IXFormsSelectItem.h"
#include "engine/controls/IXFormsSelectOne.h"
#include "engine/render/SelectRenderItems.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/com/ClassTable.h"
#include "platform/com/IDispatch.h"
#include "platform/text/HtmlText.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_FullSelectOne, {}, &ServerObject<CFullSelectOne>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_FullSelectOne); }
} registrar;

}  // namespace

std::string CFullSelectOne::ButtonHtml()
{
    return "<input type='radio' name='" + html_text::Escape(groupName_) + "'/>";
}

// The group takes a name unique in the document, so that the control's
// buttons exclude one another and no others.
void CFullSelectOne::BuildExtras(IXFormsAbstractSelect* select)
{
    ComPtr<IHTMLElement> span = RenderValueElement();
    ComPtr<IDispatch> documentObject;
    BStr unique;
    if (span && SUCCEEDED(span->get_document(documentObject.put())))
        if (ComPtr<IHTMLDocument3> document = documentObject.query<IHTMLDocument3>())
            document->get_uniqueID(&unique);
    groupName_ = unique.str();
    VARIANT_BOOL restricted = VARIANT_TRUE;
    if (!select || !span || FAILED(select->get_restricted(&restricted)) || IsTrue(restricted)) return;
    span->put_innerHTML(BStr(ButtonHtml() + "<input type='text'/>"));
    ComPtr<IHTMLDOMNode> first;
    span.query<IHTMLDOMNode>()->get_firstChild(first.put());
    ComPtr<IHTMLDOMNode> second;
    if (first) first->get_nextSibling(second.put());
    openRadio_ = first.query<IHTMLElement>();
    openField_ = second.query<IHTMLElement>();
}

// No matching item: an open selection checks its own radio button and is
// in range; a closed one is out of range. The field always shows the node.
bool CFullSelectOne::ShowUnmatched(IXFormsControl* control, bool anySelected, bool)
{
    if (openRadio_) PutProperty(openRadio_.get(), "checked", Variant(!anySelected));
    if (openField_) {
        Variant value;
        Variant text;
        if (SUCCEEDED(control->getValue(&value)) && SUCCEEDED(value.changeType(VT_BSTR, text)))
            PutProperty(openField_.get(), "value", text);
    }
    return anySelected || openRadio_;
}

// The open field writes what was typed once it changes; a button writes its
// item when clicked.
void CFullSelectOne::Clicked(IXFormsControl* control, const std::string& type, IHTMLElement* source)
{
    if (openField_ && SameIdentity(source, openField_.get())) {
        if (type != "change") return;
        ComPtr<IDispatch> field = openField_.query<IDispatch>();
        Variant typed;
        if (field && SUCCEEDED(InvokeByName(field.get(), "value", DISPATCH_PROPERTYGET, {}, &typed)))
            control->setValue(typed);
        return;
    }
    ComPtr<IHTMLElement> parent;
    if (type != "click" || !source || FAILED(source->get_parentElement(parent.put())) || !parent) return;
    ComPtr<IXFormsSelectItem> item = parent.query<IXFormsSelectItem>();
    ComPtr<IXFormsSelectOne> select = ComPtr<IXFormsControl>(control).query<IXFormsSelectOne>();
    if (item && select) select->selectItem(item.get());
}
