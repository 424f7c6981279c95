/*
 * Connects libxml2 nodes and the DOM objects that stand for them, in both directions. WrapNode
 * reuses the object stored in a node's `_private` pointer and otherwise creates a CXMLDOMNode
 * bound to the shared XmlTree of the node's document. A document node maps to the owner object of
 * its tree. Namespace declarations get CXMLDOMNamespaceDeclaration objects, found through the
 * declaration's own `_private` pointer in the same way. A document that no XmlTree knows is first
 * given a document object through OverForeignDocument, so every new wrapper holds a tree. NodeOf
 * goes back from an object to its live libxml2 node.
 */
#include "platform/xml/dom/XmlNodeBridge.h"

#include "platform/xml/dom/CXMLDOMDocument.h"
#include "platform/xml/dom/CXMLDOMNamespaceDeclaration.h"
#include "platform/xml/dom/CXMLDOMNode.h"
#include "platform/xml/dom/CXMLDOMNodeList.h"
#include "platform/xml/dom/XmlText.h"
#include "platform/xml/dom/XmlTree.h"

namespace xml_bridge {

namespace {

bool IsDocumentNode(const xmlNode* node)
{
    return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

// The node kinds a CXMLDOMNode stands for.
bool IsWrappable(const xmlNode* node)
{
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_ENTITY_REF_NODE:
        case XML_PI_NODE:
        case XML_COMMENT_NODE:
        case XML_DOCUMENT_FRAG_NODE:
        case XML_DTD_NODE:
            return true;
        default:
            return false;
    }
}

// The tree of the node's document. A document that came from elsewhere
// (libxslt, for example) gets a document object, which `keeper` holds until
// the caller's node object holds it.
std::shared_ptr<XmlTree> TreeOf(xmlNodePtr node, ComPtr<CXMLDOMDocument>& keeper)
{
    // A document that already has a tree reuses it, so every node object of one document shares
    // one XmlTree.
    if (XmlTree* tree = XmlTree::Of(node)) return tree->shared_from_this();
    keeper = CXMLDOMDocument::OverForeignDocument(node->doc);
    return keeper->tree();
}

}  // namespace

ComPtr<IXMLDOMNode> WrapNode(xmlNodePtr node)
{
    if (!node) return {};
    XmlTree::WatchNodeFrees();
    // Documents are not looked up through `_private`. A known document answers with its tree's
    // owner object; an unknown one gets a new document object.
    if (IsDocumentNode(node)) {
        XmlTree* tree = XmlTree::Of(node);
        if (!tree)
            return ComPtr<IXMLDOMNode>(
                CXMLDOMDocument::OverForeignDocument(reinterpret_cast<xmlDocPtr>(node))->asNode());
        // Content a document replaced no longer has it as its parent.
        return tree->isCurrent() ? ComPtr<IXMLDOMNode>(tree->owner().asNode()) : ComPtr<IXMLDOMNode>();
    }
    // An existing wrapper is returned as it is, which is what makes repeated wrapping give the
    // same object.
    if (node->_private) return ComPtr<IXMLDOMNode>(static_cast<CXMLDOMNode*>(node->_private)->asNode());
    // Nodes without a document, and kinds outside IsWrappable (declarations inside the DTD, for
    // example), get a null result rather than an object.
    if (!node->doc || !IsWrappable(node)) return {};
    ComPtr<CXMLDOMDocument> keeper;
    auto object = MakeObject<CXMLDOMNode>(node, TreeOf(node, keeper));
    return ComPtr<IXMLDOMNode>(object->asNode());
}

ComPtr<IXMLDOMNode> WrapNamespaceDeclaration(xmlNsPtr declaration, xmlNodePtr element)
{
    if (!declaration || !element || !element->doc) return {};
    XmlTree::WatchNodeFrees();
    if (declaration->_private)
        return ComPtr<IXMLDOMNode>(static_cast<CXMLDOMNamespaceDeclaration*>(declaration->_private));
    ComPtr<CXMLDOMDocument> keeper;
    return ComPtr<IXMLDOMNode>(
        MakeObject<CXMLDOMNamespaceDeclaration>(declaration, element, TreeOf(element, keeper)).get());
}

ComPtr<IXMLDOMNode> WrapXPathNamespaceNode(xmlNsPtr copy, bool includePredefined)
{
    // libxml2 stores the element a copied XPath namespace node belongs to in its `next` field.
    auto* element = reinterpret_cast<xmlNodePtr>(copy->next);
    if (!element || element->type != XML_ELEMENT_NODE || !element->doc) return {};
    // The search walks outward through element ancestors, and the nearest declaration of the
    // prefix decides. If it binds a different href, the copy cannot come from any declaration, so
    // the result is null.
    for (xmlNodePtr holder = element; holder && holder->type == XML_ELEMENT_NODE; holder = holder->parent) {
        for (xmlNsPtr declared = holder->nsDef; declared; declared = declared->next) {
            if (xmlStrEqual(declared->prefix, copy->prefix))
                return xmlStrEqual(declared->href, copy->href) ? WrapNamespaceDeclaration(declared, holder)
                                                               : ComPtr<IXMLDOMNode>();
        }
    }
    // Only the "xml" prefix can reach this point and still get an object; any other undeclared
    // prefix gives null.
    if (!includePredefined || !xmlStrEqual(copy->prefix, BAD_CAST "xml")) return {};
    // xmlNewNs refuses the "xml" prefix; the object frees this with xmlFreeNs.
    auto* predefined = static_cast<xmlNsPtr>(xmlMalloc(sizeof(xmlNs)));
    if (!predefined) return {};
    *predefined = xmlNs{};
    predefined->type = XML_NAMESPACE_DECL;
    predefined->href = xmlStrdup(XML_XML_NAMESPACE);
    predefined->prefix = xmlStrdup(BAD_CAST "xml");
    ComPtr<CXMLDOMDocument> keeper;
    // A null element leaves this declaration object detached, but it still holds the tree of the
    // element's document.
    return ComPtr<IXMLDOMNode>(
        MakeObject<CXMLDOMNamespaceDeclaration>(predefined, nullptr, TreeOf(element, keeper)).get());
}

xmlNodePtr NodeOf(IUnknown* object)
{
    // A node object is tried first, then a document object; any other object, including a
    // namespace declaration, gives null.
    if (CXMLDOMNode* node = CXMLDOMNode::From(object)) return node->liveNode();
    if (CXMLDOMDocument* document = CXMLDOMDocument::From(object)) return document->liveNode();
    return nullptr;
}

ComPtr<IXMLDOMNodeList> MakeNodeList(std::vector<ComPtr<IXMLDOMNode>> nodes)
{
    return ComPtr<IXMLDOMNodeList>(MakeObject<CXMLDOMNodeList>(std::move(nodes)));
}

ComPtr<IXMLDOMDocument> AdoptDocument(xmlDocPtr document)
{
    if (!document) return {};
    return ComPtr<IXMLDOMDocument>(CXMLDOMDocument::Adopting(document));
}

bool IsXmlDeclaration(const xmlNode* node)
{
    return xml_text::IsXmlDeclaration(node);
}

}  // namespace xml_bridge
