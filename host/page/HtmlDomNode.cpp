/*
 * Implements the tree members of a node object over the DomNode it is bound to, reached through
 * domNode() and page(). Each member checks its out pointer and then calls checkAlive, so once the
 * page is gone calls fail instead of touching freed nodes. PageObjects turns nodes found by
 * navigation into node objects. Removal hands the taken-out subtree to PageObjects::keepDetached,
 * and inserting a detached node takes it back with takeDetached. NodeMembers exposes the members
 * to dispatch under ids 2001 to 2015.
 */
#include "host/page/HtmlDomNode.h"

#include <memory>

#include "host/dom/DomComment.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomProcessingInstruction.h"
#include "host/dom/DomText.h"
#include "host/page/CHTMLAttributeCollection.h"
#include "host/page/CHTMLElementCollection.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "platform/com/ErrorInfo.h"

namespace {

using Table = DispatchTable<IHTMLDOMNode>;

// Maps the tree's node kinds to the DOM's numeric nodeType values; for example, Comment gives 8.
std::int32_t NodeTypeNumber(DomNodeType type)
{
    switch (type) {
        case DomNodeType::Element:
            return 1;
        case DomNodeType::Text:
            return 3;
        case DomNodeType::ProcessingInstruction:
            return 7;
        case DomNodeType::Comment:
            return 8;
        case DomNodeType::Document:
            return 9;
    }
    return 0;
}

}  // namespace

const DispatchTable<IHTMLDOMNode>& HtmlDomNode::NodeMembers()
{
    using dispatch::Getter;
    using dispatch::Method;
    // Built once, on the first call, and shared by every node object. The defaults fill omitted
    // trailing arguments. An omitted insertBefore reference is an empty Variant, which means
    // append, and an omitted removeNode flag is false, which keeps the children.
    static const Table table{
        {2001, "nodeType", Getter(&IHTMLDOMNode::get_nodeType)},
        {2002, "nodeName", Getter(&IHTMLDOMNode::get_nodeName)},
        {2003, "nodeValue", dispatch::Property(&IHTMLDOMNode::get_nodeValue, &IHTMLDOMNode::put_nodeValue)},
        {2004, "attributes", Getter(&IHTMLDOMNode::get_attributes)},
        {2005, "childNodes", Getter(&IHTMLDOMNode::get_childNodes)},
        {2006, "parentNode", Getter(&IHTMLDOMNode::get_parentNode)},
        {2007, "firstChild", Getter(&IHTMLDOMNode::get_firstChild)},
        {2008, "lastChild", Getter(&IHTMLDOMNode::get_lastChild)},
        {2009, "previousSibling", Getter(&IHTMLDOMNode::get_previousSibling)},
        {2010, "nextSibling", Getter(&IHTMLDOMNode::get_nextSibling)},
        {2011, "hasChildNodes", Method(&IHTMLDOMNode::hasChildNodes)},
        {2012, "appendChild", Method(&IHTMLDOMNode::appendChild)},
        {2013, "insertBefore", Method(&IHTMLDOMNode::insertBefore, {Variant()})},
        {2014, "removeChild", Method(&IHTMLDOMNode::removeChild)},
        {2015, "removeNode", Method(&IHTMLDOMNode::removeNode, {Variant(false)})},
    };
    return table;
}

CHTMLElementCollection::Root HtmlDomNode::collectionRoot()
{
    HtmlDomNode* self = this;
    // The lambdas call page() and domNode() each time they run rather than keeping the values, so
    // an older collection sees the null once the page is gone.
    return {ComPtr<IUnknown>(static_cast<IHTMLDOMNode*>(this)), [self] { return self->page(); },
            [self] { return self->domNode(); }};
}

HRESULT HtmlDomNode::checkAlive()
{
    if (domNode()) return S_OK;
    return error_info::Fail(E_UNEXPECTED, "the page of this node is gone");
}

HRESULT HtmlDomNode::returnNode(DomNode* node, IHTMLDOMNode** out)
{
    if (!out) return E_POINTER;
    *out = page()->objects().nodeObject(node).detach();
    return *out ? S_OK : S_FALSE;
}

HRESULT HtmlDomNode::returnRelated(DomNode* (DomNode::*related)() const, IHTMLDOMNode** out)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return returnNode((domNode()->*related)(), out);
}

HRESULT HtmlDomNode::get_nodeType(std::int32_t* type)
{
    if (!type) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *type = NodeTypeNumber(domNode()->nodeType());
    return S_OK;
}

HRESULT HtmlDomNode::get_nodeName(BStr* name)
{
    if (!name) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    DomNode& node = *domNode();
    switch (node.nodeType()) {
        case DomNodeType::Element:
            *name = BStr(node.asElement()->tagName());
            break;
        case DomNodeType::Text:
            *name = BStr("#text");
            break;
        case DomNodeType::Comment:
            *name = BStr("#comment");
            break;
        case DomNodeType::ProcessingInstruction:
            *name = BStr(static_cast<DomProcessingInstruction&>(node).target());
            break;
        case DomNodeType::Document:
            *name = BStr("#document");
            break;
    }
    return S_OK;
}

HRESULT HtmlDomNode::get_nodeValue(Variant* value)
{
    if (!value) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    DomNode& node = *domNode();
    // Only character data has a value; elements and the document give a null Variant.
    switch (node.nodeType()) {
        case DomNodeType::Text:
            *value = Variant(static_cast<DomText&>(node).data());
            break;
        case DomNodeType::Comment:
            *value = Variant(static_cast<DomComment&>(node).data());
            break;
        case DomNodeType::ProcessingInstruction:
            *value = Variant(static_cast<DomProcessingInstruction&>(node).data());
            break;
        default:
            *value = Variant::Null();
            break;
    }
    return S_OK;
}

HRESULT HtmlDomNode::put_nodeValue(const Variant& value)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    Variant text;
    // Converting first means a value that cannot become a string fails before the tree changes; a
    // number such as 42 is stored as the text "42".
    if (HRESULT hr = value.changeType(VT_BSTR, text); FAILED(hr)) return hr;
    DomNode& node = *domNode();
    // Only text and comment nodes take the value; for other kinds the conversion still happens,
    // nothing changes, and the call succeeds.
    bool done = true;
    if (node.nodeType() == DomNodeType::Text)
        done = static_cast<DomText&>(node).setData(text.asString().str());
    else if (node.nodeType() == DomNodeType::Comment)
        done = static_cast<DomComment&>(node).setData(text.asString().str());
    // A false from setData is reported as out of memory, with the message the document's text
    // memory gives for a nodeValue refusal.
    if (!done) return error_info::Fail(E_OUTOFMEMORY, node.ownerDocument().textMemory().refusal("nodeValue"));
    return S_OK;
}

HRESULT HtmlDomNode::get_attributes(IDispatch** attributes)
{
    if (!attributes) return E_POINTER;
    *attributes = nullptr;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    DomElement* element = domNode()->asElement();
    if (!element) return S_FALSE;
    *attributes =
        ComPtr<IDispatch>(MakeObject<CHTMLAttributeCollection>(page()->objects().elementObject(*element)))
            .detach();
    return S_OK;
}

HRESULT HtmlDomNode::get_childNodes(IDispatch** children)
{
    if (!children) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *children = ComPtr<IDispatch>(MakeObject<CHTMLElementCollection>(
                                      collectionRoot(), CHTMLElementCollection::Listing::ChildNodes))
                    .detach();
    return S_OK;
}

HRESULT HtmlDomNode::get_parentNode(IHTMLDOMNode** parent)
{
    return returnRelated(&DomNode::parentNode, parent);
}

HRESULT HtmlDomNode::get_firstChild(IHTMLDOMNode** child)
{
    return returnRelated(&DomNode::firstChild, child);
}

HRESULT HtmlDomNode::get_lastChild(IHTMLDOMNode** child)
{
    return returnRelated(&DomNode::lastChild, child);
}

HRESULT HtmlDomNode::get_previousSibling(IHTMLDOMNode** sibling)
{
    return returnRelated(&DomNode::previousSibling, sibling);
}

HRESULT HtmlDomNode::get_nextSibling(IHTMLDOMNode** sibling)
{
    return returnRelated(&DomNode::nextSibling, sibling);
}

HRESULT HtmlDomNode::hasChildNodes(VARIANT_BOOL* has)
{
    if (!has) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *has = ToVariantBool(domNode()->firstChild() != nullptr);
    return S_OK;
}

HRESULT HtmlDomNode::appendChild(IHTMLDOMNode* child, IHTMLDOMNode** added)
{
    return insertNode(child, nullptr, added);
}

HRESULT HtmlDomNode::insertBefore(IHTMLDOMNode* child, const Variant& reference, IHTMLDOMNode** added)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    DomNode* referenceNode = nullptr;
    // Only a non-null object reference counts. An empty, null or non-object reference leaves
    // referenceNode null, which insertNode treats as append.
    if (reference.type() == VT_DISPATCH && reference.asDispatch()) {
        referenceNode = page()->objects().nodeOf(reference.asDispatch());
        // The reference must be a direct child of this node; a deeper descendant or an unknown
        // node is refused.
        if (!referenceNode || referenceNode->parentNode() != domNode())
            return error_info::Fail(E_INVALIDARG, "the reference node is not a child of this node");
    }
    return insertNode(child, referenceNode, added);
}

// A node already in a tree moves; a node kept out of the tree is taken back.
// A node cannot go inside itself.
HRESULT HtmlDomNode::insertNode(IHTMLDOMNode* child, DomNode* reference, IHTMLDOMNode** added)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    if (!child) return E_POINTER;
    PageObjects& objects = page()->objects();
    // The checks run before any change, in order: the child belongs to this page, the parent can
    // hold children, and the child does not contain the parent. Appending a node to its own child
    // fails the last check, since that would make a cycle.
    DomNode* childNode = objects.nodeOf(child);
    DomNode& parent = *domNode();
    if (!childNode) return error_info::Fail(E_INVALIDARG, "the node does not belong to this page");
    if (parent.nodeType() != DomNodeType::Element && parent.nodeType() != DomNodeType::Document)
        return error_info::Fail(E_INVALIDARG, "only elements have children");
    if (childNode->isAncestorOrSelfOf(parent))
        return error_info::Fail(E_INVALIDARG, "a node cannot be inserted into itself");
    // An attached node moves in one step; a detached one must be reclaimed from PageObjects, which
    // has held it since its removal.
    if (childNode->parentNode()) {
        childNode->moveTo(parent, reference);
    } else {
        std::unique_ptr<DomNode> kept = objects.takeDetached(*childNode);
        // If takeDetached returns nothing, the tree is left unchanged and the insert fails.
        if (!kept) return error_info::Fail(E_INVALIDARG, "the node cannot be inserted");
        parent.insertBefore(std::move(kept), reference);
    }
    return returnNode(childNode, added);
}

HRESULT HtmlDomNode::removeChild(IHTMLDOMNode* child, IHTMLDOMNode** removed)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    DomNode* childNode = page()->objects().nodeOf(child);
    // Only direct children can be removed; an unknown node or one elsewhere in the tree is
    // refused.
    if (!childNode || childNode->parentNode() != domNode())
        return error_info::Fail(E_INVALIDARG, "the node is not a child of this node");
    // keep holds the child object for the out value; when removed is null it lets go on return.
    ComPtr<IHTMLDOMNode> keep(child);
    // The detached subtree goes to PageObjects rather than being freed, so pointers into it stay
    // valid and a later insert can take it back.
    page()->objects().keepDetached(domNode()->removeChild(*childNode));
    if (removed) *removed = keep.detach();
    return S_OK;
}

// With deep false the node's children take its place, as when a generated
// wrapper is dissolved.
HRESULT HtmlDomNode::removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    DomNode& node = *domNode();
    HtmlPage& owner = *page();
    ComPtr<IHTMLDOMNode> self(this);
    // A node with no parent is left as it is and still returned with S_OK.
    if (DomNode* parent = node.parentNode()) {
        if (deep == VARIANT_FALSE) {
            while (DomNode* child = node.firstChild()) child->moveTo(*parent, &node);
        }
        owner.objects().keepDetached(parent->removeChild(node));
    }
    if (removed) *removed = self.detach();
    return S_OK;
}
