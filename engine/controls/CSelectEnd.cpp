/*
 * Registers the select-end marker. When its document becomes ready, the marker finds the selection
 * control it belongs to and calls itemsDone. The search first tries the marker's ancestors and
 * only then the element immediately before it, which must be a select1.
 */
#include "engine/controls/CSelectEnd.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsSelectOne.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_SelectEnd, {}, &ServerObject<CSelectEnd>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SelectEnd); }
} registrar;

// The nearest node above the marker whose behaviour is a selection control.
ComPtr<IXFormsAbstractSelect> EnclosingSelect(IHTMLDOMNode* marker)
{
    // The search starts at the parent, so the marker itself is never tested. It ends at the root
    // or at a failed parent lookup.
    ComPtr<IHTMLDOMNode> above;
    if (marker) marker->get_parentNode(above.put());
    while (above) {
        if (ComPtr<IXFormsAbstractSelect> select = above.query<IXFormsAbstractSelect>()) return select;
        ComPtr<IHTMLDOMNode> next;
        if (FAILED(above->get_parentNode(next.put()))) break;
        above = std::move(next);
    }
    return {};
}

}  // namespace

const CSelectEnd::Table& CSelectEnd::Members()
{
    static const Table table(ElementMembers());
    return table;
}

HRESULT CSelectEnd::OnDocumentReady()
{
    XFormsElementBase::OnDocumentReady();
    UnRegister();
    Register();
    ComPtr<IHTMLDOMNode> marker = ComPtr<IHTMLElement>(htmlElement()).query<IHTMLDOMNode>();
    if (!marker) return S_OK;
    if (ComPtr<IXFormsAbstractSelect> select = EnclosingSelect(marker.get())) {
        select->itemsDone();
        return S_OK;
    }
    ComPtr<IHTMLDOMNode> previous;
    marker->get_previousSibling(previous.put());
    // Only a select1 is recognised as the preceding sibling; any other element there gets no call.
    if (ComPtr<IXFormsSelectOne> single = previous.query<IXFormsSelectOne>()) single->itemsDone();
    return S_OK;
}
