#pragma once
#include <libxml/tree.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/xml/dom/IXMLDOMElement.h"
#include "platform/xml/dom/IXMLDOMProcessingInstruction.h"
#include "platform/xml/dom/IXMLDOMText.h"
#include "platform/xml/dom/XmlNodeMembers.h"

class CXMLDOMDocument;
class XmlTree;

using CXMLDOMNodeInterfaces =
    ComObject<IXMLDOMElement, IXMLDOMAttribute, IXMLDOMText, IXMLDOMProcessingInstruction>;

// The one object of a libxml2 node other than the document: element,
// attribute, text, CDATA, comment, processing instruction, fragment, entity
// reference or document type. It answers only for the interfaces of its
// node type. While it lives, its node stays allocated: a node that is not in
// a document tree is freed when the last object in its subtree goes.
class CXMLDOMNode final : public XmlNodeMembers<CXMLDOMNode, CXMLDOMNodeInterfaces> {
public:
    CXMLDOMNode(xmlNodePtr node, std::shared_ptr<XmlTree> tree);
    ~CXMLDOMNode() override;

    HRESULT QueryInterface(const IID& iid, void** object) override;

    // The node object behind any interface of it; null for other objects.
    static CXMLDOMNode* From(IUnknown* object);

    xmlNodePtr liveNode() const { return node_; }
    IXMLDOMNode* asNode() { return static_cast<IXMLDOMElement*>(this); }
    CXMLDOMDocument& documentObject() { return *document_; }
    // The elements below `root` with the qualified name ("*": all), in
    // document order.
    static std::vector<ComPtr<IXMLDOMNode>> ElementsByTagName(xmlNodePtr root, std::string_view name);

    // libxml2 freed the node (its owner freed the document): the object
    // stays usable but reports that the node is gone.
    void forgetNode() { node_ = nullptr; }

    // IXMLDOMElement
    HRESULT get_tagName(BStr* name) override;
    HRESULT getAttribute(const BStr& name, Variant* value) override;
    HRESULT setAttribute(const BStr& name, const Variant& value) override;
    HRESULT removeAttribute(const BStr& name) override;
    HRESULT getAttributeNode(const BStr& name, IXMLDOMAttribute** attribute) override;
    HRESULT setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) override;
    HRESULT removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) override;
    HRESULT getElementsByTagName(const BStr& name, IXMLDOMNodeList** elements) override;

    // IXMLDOMAttribute
    HRESULT get_name(BStr* name) override;
    HRESULT get_value(Variant* value) override;
    HRESULT put_value(const Variant& value) override;

    // IXMLDOMText and IXMLDOMProcessingInstruction
    HRESULT get_data(BStr* data) override;
    HRESULT put_data(const BStr& data) override;
    HRESULT get_target(BStr* target) override;

private:
    bool answersFor(const IID& iid) const;
    xmlNodePtr element();
    HRESULT removeNamespaceDeclaration(xmlNsPtr declaration);

    xmlNodePtr node_;
    const xmlElementType type_;
    std::shared_ptr<XmlTree> tree_;
    ComPtr<CXMLDOMDocument> document_;
};
