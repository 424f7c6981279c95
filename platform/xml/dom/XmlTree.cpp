/*
 * Keeps libxml2 documents and node objects in step about lifetime. Each XmlTree is reachable from
 * its document's _private field. A per-thread libxml2 free callback, OnNodeFreed, clears node
 * objects and the tree's document pointer before libxml2 frees what they point at. Owning trees
 * free the document when destroyed and free detached subtrees that no node object reaches;
 * borrowing trees free nothing.
 */
#include "platform/xml/dom/XmlTree.h"

#include <libxml/globals.h>

#include <mutex>

#include "platform/xml/dom/CXMLDOMNamespaceDeclaration.h"
#include "platform/xml/dom/CXMLDOMNode.h"
#include "platform/xml/dom/XmlTreeEditing.h"

void XmlTree::OnNodeFreed(xmlNodePtr node)
{
    // Elements are checked even without a node object because their namespace declarations may
    // have objects of their own; any other unwrapped node has nothing to notify.
    if (!node->_private && node->type != XML_ELEMENT_NODE) return;
    switch (node->type) {
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            // A document's _private is its XmlTree, not a node object; clearing document_ stops a
            // borrowing tree from using a document its owner freed.
            static_cast<XmlTree*>(node->_private)->document_ = nullptr;
            node->_private = nullptr;
            return;
        case XML_ELEMENT_NODE:
            for (xmlNsPtr declaration = node->nsDef; declaration; declaration = declaration->next) {
                if (declaration->_private)
                    static_cast<CXMLDOMNamespaceDeclaration*>(declaration->_private)->forgetDeclaration();
            }
            break;
        default:
            break;
    }
    if (node->_private) {
        static_cast<CXMLDOMNode*>(node->_private)->forgetNode();
        node->_private = nullptr;
    }
}

XmlTree::XmlTree(xmlDocPtr document, CXMLDOMDocument& owner, bool owning)
    : document_(document), owner_(&owner), owning_(owning)
{
    document_->_private = this;
}

std::shared_ptr<XmlTree> XmlTree::Owning(xmlDocPtr document, CXMLDOMDocument& owner)
{
    WatchNodeFrees();
    return std::shared_ptr<XmlTree>(new XmlTree(document, owner, true));
}

std::shared_ptr<XmlTree> XmlTree::Borrowing(xmlDocPtr document, CXMLDOMDocument& owner)
{
    WatchNodeFrees();
    return std::shared_ptr<XmlTree>(new XmlTree(document, owner, false));
}

XmlTree* XmlTree::Of(const xmlNode* node)
{
    if (!node || !node->doc) return nullptr;
    return static_cast<XmlTree*>(node->doc->_private);
}

XmlTree::~XmlTree()
{
    if (!document_) return;
    // Cleared before xmlFreeDoc, so when OnNodeFreed is called for the document node during the
    // free it finds no tree to write into while this one is being destroyed.
    document_->_private = nullptr;
    if (owning_) xmlFreeDoc(document_);
}

void XmlTree::freeIfUnreferenced(xmlNodePtr node)
{
    if (!owning_ || !document_) return;
    xmlNodePtr top = xml_edit::TopOf(node);
    // A node still linked under the document, or one that some node object reaches through its
    // subtree, is kept; otherwise the whole detached subtree is freed at once.
    if (xml_edit::IsInDocumentTree(top) || xml_edit::SubtreeHasNodeObjects(top)) return;
    xmlFreeNode(top);  // frees attributes through xmlFreeProp
}

void XmlTree::WatchNodeFrees()
{
    // The free callback is per thread in libxml2: set the default for threads
    // that start later once, and the current thread's on its first use.
    static std::once_flag threadDefault;
    std::call_once(threadDefault, [] { xmlThrDefDeregisterNodeDefault(OnNodeFreed); });
    thread_local bool watching = false;
    if (!watching) {
        xmlDeregisterNodeDefault(OnNodeFreed);
        watching = true;
    }
}
