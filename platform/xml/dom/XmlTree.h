#pragma once
#include <libxml/tree.h>

#include <memory>

class CXMLDOMDocument;

// One libxml2 document and the rules for freeing it. The document object
// and every node object over the document share the tree, so the libxml2
// document lives exactly as long as something still refers to one of its
// nodes. A tree that replaced content leaves behind ("retired") stays
// readable through the node objects that still point into it.
//
// The libxml2 document's _private field points to its tree; the _private
// field of every wrapped node points to its one node object.
class XmlTree : public std::enable_shared_from_this<XmlTree> {
public:
    // The tree frees the document (and the detached nodes nobody refers to).
    static std::shared_ptr<XmlTree> Owning(xmlDocPtr document, CXMLDOMDocument& owner);
    // The document belongs to someone else (an XSLT run, for example); the
    // tree never frees anything, and nodes freed by the owner turn their
    // node objects inert.
    static std::shared_ptr<XmlTree> Borrowing(xmlDocPtr document, CXMLDOMDocument& owner);
    // The tree of a node's document, or null when no tree is attached.
    static XmlTree* Of(const xmlNode* node);

    ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // Null once the owner of a borrowed document freed it.
    xmlDocPtr document() const { return document_; }
    CXMLDOMDocument& owner() const { return *owner_; }
    // False once the document object took new content.
    bool isCurrent() const { return current_; }
    void retire() { current_ = false; }

    // Frees a node that is not part of any document tree when no node
    // object refers to it or to anything inside it.
    void freeIfUnreferenced(xmlNodePtr node);

    // Makes libxml2 tell the node objects when it frees their nodes. Called
    // before any node object is made on a thread.
    static void WatchNodeFrees();

private:
    XmlTree(xmlDocPtr document, CXMLDOMDocument& owner, bool owning);
    // libxml2 is about to free `node`: node objects that still stand for it
    // (or for one of its namespace declarations) must stop using it.
    static void OnNodeFreed(xmlNodePtr node);

    xmlDocPtr document_;
    CXMLDOMDocument* owner_;
    bool owning_;
    bool current_ = true;
};
