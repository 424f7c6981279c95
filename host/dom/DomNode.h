#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/dom/DomChangeLog.h"
#include "host/dom/DomNodeBinding.h"

class DomDocument;
class DomElement;

enum class DomNodeType : std::uint8_t { Document, Element, Text, Comment, ProcessingInstruction };

// A node of the page's tree. A parent owns its children. The tree is walked,
// serialised and freed without recursion, so a page nested 100,000 deep is
// safe. Every node belongs to one document, which must outlive it.
class DomNode {
public:
    DomNode(const DomNode&) = delete;
    DomNode& operator=(const DomNode&) = delete;
    virtual ~DomNode();

    DomNodeType nodeType() const { return type_; }
    bool isElement() const { return type_ == DomNodeType::Element; }
    DomElement* asElement();
    const DomElement* asElement() const;
    // True when the node is an element or may hold some: only such nodes
    // change the order of a document's elements by coming or going.
    bool holdsElements() const { return isElement() || firstChild_; }
    // Unique within the document and never reused; the change log names nodes by it.
    std::uint64_t nodeId() const { return nodeId_; }
    DomDocument& ownerDocument() const { return *ownerDocument_; }

    DomNode* parentNode() const { return parent_; }
    DomElement* parentElement() const;
    // The children in order, listed afresh: walk firstChild/nextSibling where
    // a list is not needed.
    std::vector<DomNode*> childNodes() const;
    std::size_t childCount() const { return childCount_; }
    std::vector<DomElement*> children() const;
    DomNode* firstChild() const { return firstChild_; }
    DomNode* lastChild() const { return lastChild_; }
    DomNode* nextSibling() const { return nextSibling_; }
    DomNode* previousSibling() const { return previousSibling_; }
    // True when the node is in its document's tree.
    bool isConnected() const { return connected_; }
    // The root of the tree the node is in: the document, or the top of a
    // subtree taken out of it. Walks up: costs the node's depth.
    DomNode& treeRoot();

    // True when node is this node or inside it.
    bool isAncestorOrSelfOf(const DomNode& node) const;

    // The outside object bound to this node, told when the node is freed.
    DomNodeBinding* binding() const { return binding_; }
    void setBinding(DomNodeBinding* binding) { binding_ = binding; }

    // The node after this one in document order, staying inside root's subtree.
    DomNode* nextInTree(const DomNode* root) const;
    // The node after this one's subtree in document order, inside root's subtree.
    DomNode* nextSkippingChildren(const DomNode* root) const;

    DomNode* appendChild(std::unique_ptr<DomNode> child);
    // Inserts child before reference, a child of this node; a null reference appends.
    DomNode* insertBefore(std::unique_ptr<DomNode> child, DomNode* reference);
    std::unique_ptr<DomNode> removeChild(DomNode& child);
    std::vector<std::unique_ptr<DomNode>> removeAllChildren();
    // Moves this node under newParent before reference (null: at the end), as one change.
    void moveTo(DomNode& newParent, DomNode* reference);

    // Descendant elements in document order whose name matches: "*" matches
    // all; otherwise the local name or the qualified name, ignoring case, so
    // "input" finds xforms:input.
    std::vector<DomElement*> getElementsByTagName(std::string_view name) const;
    // The first element in document order with this id; the document answers
    // from its index of ids, other nodes walk their subtree.
    DomElement* getElementById(std::string_view id) const;

protected:
    DomNode(DomNodeType type, DomDocument* ownerDocument);
    // True when changes to this node go to the change log: it is in its
    // document's tree and the log is recording.
    bool shouldRecord() const;
    // Frees the children and their subtrees, one node at a time.
    void destroyChildren();

private:
    DomNode* adopt(std::unique_ptr<DomNode> child, DomNode* reference);
    std::unique_ptr<DomNode> release(DomNode& child);
    std::uint64_t nextSiblingId(const DomNode& child) const;
    void recordAdded(const DomNode& child) const;
    void recordMove(const DomNode& oldParent, bool wasRecorded) const;
    void setConnectedInSubtree(bool connected);
    void notifyConnected(DomNode& root) const;

    friend class DomDocument;  // keeps orderIndex_

    // What page operations read most comes first, so that reaching a node,
    // its object, its parent and its neighbours touches as little memory as
    // can be: a page holds tens of thousands of nodes.
    DomNodeType type_;
    bool connected_;
    // An element's position in document order when its document last counted.
    std::int32_t orderIndex_ = -1;
    DomDocument* ownerDocument_;
    DomNodeBinding* binding_ = nullptr;
    // Children form a doubly linked list, so that inserting and removing cost
    // the same for any number of siblings. A node owns its children.
    DomNode* parent_ = nullptr;
    DomNode* firstChild_ = nullptr;
    DomNode* lastChild_ = nullptr;
    DomNode* nextSibling_ = nullptr;
    DomNode* previousSibling_ = nullptr;
    std::size_t childCount_ = 0;
    std::uint64_t nodeId_;
};
