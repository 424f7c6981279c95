#pragma once
#include "host/page/CHTMLElementCollection.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/com/DispatchTable.h"

class DomNode;
class HtmlPage;

// The tree operations every node object of the page offers (elements, text,
// comments), over the node it is bound to. A node taken out of the tree is
// kept by the page while objects point into it.
class HtmlDomNode : public IHTMLDOMNode {
public:
    // The members above by name, for the node objects' dispatch.
    static const DispatchTable<IHTMLDOMNode>& NodeMembers();
    static bool OwnsNodeMemberId(DISPID id) { return id > 2000 && id < 2100; }

    HRESULT get_nodeType(std::int32_t* type) override;
    HRESULT get_nodeName(BStr* name) override;
    HRESULT get_nodeValue(Variant* value) override;
    HRESULT put_nodeValue(const Variant& value) override;
    HRESULT get_attributes(IDispatch** attributes) override;
    HRESULT get_childNodes(IDispatch** children) override;
    HRESULT get_parentNode(IHTMLDOMNode** parent) override;
    HRESULT get_firstChild(IHTMLDOMNode** child) override;
    HRESULT get_lastChild(IHTMLDOMNode** child) override;
    HRESULT get_previousSibling(IHTMLDOMNode** sibling) override;
    HRESULT get_nextSibling(IHTMLDOMNode** sibling) override;
    HRESULT hasChildNodes(VARIANT_BOOL* has) override;
    HRESULT appendChild(IHTMLDOMNode* child, IHTMLDOMNode** added) override;
    HRESULT insertBefore(IHTMLDOMNode* child, const Variant& reference, IHTMLDOMNode** added) override;
    HRESULT removeChild(IHTMLDOMNode* child, IHTMLDOMNode** removed) override;
    HRESULT removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed) override;

    // The bound node and its page; null once the page is gone.
    virtual DomNode* domNode() = 0;
    virtual HtmlPage* page() = 0;

protected:
    ~HtmlDomNode() = default;

    // This node as the root of a live collection.
    CHTMLElementCollection::Root collectionRoot();
    // Fails with "the page of this node is gone" when the node was freed.
    HRESULT checkAlive();
    HRESULT returnNode(DomNode* node, IHTMLDOMNode** out);
    // The node a navigation member of the tree node leads to.
    HRESULT returnRelated(DomNode* (DomNode::*related)() const, IHTMLDOMNode** out);

private:
    HRESULT insertNode(IHTMLDOMNode* child, DomNode* reference, IHTMLDOMNode** added);
};
