/*
 * Implements the tree shared by all node kinds: an owned, doubly linked child list, walks in
 * document order, and the edits that insert, remove and move nodes. Every edit links or unlinks
 * through adopt and release. These keep the child count, tell the document when its element order
 * may have shifted, and set the connected flag over the moved subtree, so the document's element
 * index follows. The public edits add a change-log entry when the node is in the document and the
 * log accepts, and tell the observer when nodes enter the document. Nodes take their ids from the
 * document at construction, and subtrees are freed with an explicit stack.
 */
#include "host/dom/DomNode.h"

#include <algorithm>
#include <utility>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomTreeObserver.h"

DomNode::DomNode(DomNodeType type, DomDocument* ownerDocument)
    : type_(type),
      connected_(type == DomNodeType::Document),
      ownerDocument_(ownerDocument),
      nodeId_(type == DomNodeType::Document ? DomDocument::documentNodeId : ownerDocument->allocateNodeId())
{
    // Runs after every field is set, so the document is told of a fully built node.
    if (type != DomNodeType::Document) ownerDocument_->nodeMade(*this);
}

// Frees the subtree one node at a time: each node is destroyed only after its
// children have been moved out, so no destructor ever recurses.
DomNode::~DomNode()
{
    // The binding is told first, while the node and its subtree are still whole.
    if (binding_) binding_->nodeDestroyed();
    destroyChildren();
    // The document itself is not reported as freed, just as the constructor never reports it as
    // made.
    if (type_ != DomNodeType::Document) ownerDocument_->nodeFreed(*this);
}

void DomNode::destroyChildren()
{
    std::vector<DomNode*> pending;
    // Collects this node's children, then takes nodes from the back one at a time, pushing each
    // one's children before deleting it.
    for (DomNode* child = firstChild_; child; child = child->nextSibling_) pending.push_back(child);
    while (!pending.empty()) {
        DomNode* node = pending.back();
        pending.pop_back();
        for (DomNode* child = node->firstChild_; child; child = child->nextSibling_) pending.push_back(child);
        // Clearing the links before delete leaves that node's own destroyChildren nothing to walk,
        // so each destructor frees only itself.
        node->firstChild_ = node->lastChild_ = nullptr;
        delete node;
    }
    // The children are gone, so the links and count are reset and this node reads as empty.
    firstChild_ = lastChild_ = nullptr;
    childCount_ = 0;
}

DomNode& DomNode::treeRoot()
{
    DomNode* node = this;
    while (node->parent_) node = node->parent_;
    return *node;
}

// Walks up from node only when it can be inside this node: a node without
// children holds nothing, and a node outside the document holds none of the
// document's nodes. So building a deep tree one node at a time stays linear.
bool DomNode::isAncestorOrSelfOf(const DomNode& node) const
{
    if (&node == this) return true;
    if (!firstChild_ || (node.connected_ && !connected_)) return false;
    for (const DomNode* ancestor = node.parent_; ancestor; ancestor = ancestor->parent_)
        if (ancestor == this) return true;
    return false;
}

DomElement* DomNode::asElement()
{
    return isElement() ? static_cast<DomElement*>(this) : nullptr;
}

const DomElement* DomNode::asElement() const
{
    return isElement() ? static_cast<const DomElement*>(this) : nullptr;
}

DomElement* DomNode::parentElement() const
{
    return parent_ ? parent_->asElement() : nullptr;
}

std::vector<DomNode*> DomNode::childNodes() const
{
    std::vector<DomNode*> nodes;
    nodes.reserve(childCount_);
    for (DomNode* child = firstChild_; child; child = child->nextSibling_) nodes.push_back(child);
    return nodes;
}

std::vector<DomElement*> DomNode::children() const
{
    std::vector<DomElement*> elements;
    for (DomNode* child = firstChild_; child; child = child->nextSibling_)
        if (child->isElement()) elements.push_back(child->asElement());
    return elements;
}

DomNode* DomNode::nextInTree(const DomNode* root) const
{
    if (firstChild_) return firstChild_;
    return nextSkippingChildren(root);
}

DomNode* DomNode::nextSkippingChildren(const DomNode* root) const
{
    // Climbs toward root and returns the first next sibling met; reaching root ends the walk, so
    // root's siblings are never visited. In root > (A > A1), B, after A1 comes B, and after B
    // comes null.
    for (const DomNode* node = this; node && node != root; node = node->parent_)
        if (node->nextSibling_) return node->nextSibling_;
    return nullptr;
}

DomNode* DomNode::appendChild(std::unique_ptr<DomNode> child)
{
    return insertBefore(std::move(child), nullptr);
}

DomNode* DomNode::insertBefore(std::unique_ptr<DomNode> child, DomNode* reference)
{
    // A reference that is not this node's child counts as null, so the child is appended.
    DomNode* inserted =
        adopt(std::move(child), reference && reference->parent_ == this ? reference : nullptr);
    // Recorded after linking, so the entry can name the new next sibling and carry the linked
    // subtree's markup.
    if (shouldRecord()) recordAdded(*inserted);
    if (connected_) notifyConnected(*inserted);
    return inserted;
}

std::unique_ptr<DomNode> DomNode::removeChild(DomNode& child)
{
    if (child.parent_ != this) return nullptr;
    // The entry is written before unlinking, while the child is still connected.
    if (shouldRecord())
        ownerDocument_->changeLog().record({DomChangeKind::NodeRemoved, child.nodeId_, nodeId_, 0, {}, {}});
    return release(child);
}

std::vector<std::unique_ptr<DomNode>> DomNode::removeAllChildren()
{
    std::vector<std::unique_ptr<DomNode>> removed;
    while (lastChild_) removed.push_back(removeChild(*lastChild_));
    std::reverse(removed.begin(), removed.end());
    return removed;
}

void DomNode::moveTo(DomNode& newParent, DomNode* reference)
{
    // A node without a parent is not moved, and moving a node before itself changes nothing.
    if (!parent_ || reference == this) return;
    // Refuses a move into the node's own subtree, which would make the node its own ancestor.
    if (isAncestorOrSelfOf(newParent)) return;
    DomNode& oldParent = *parent_;
    // Read before release, which clears the connected flag over the subtree.
    const bool wasRecorded = shouldRecord();
    std::unique_ptr<DomNode> self = oldParent.release(*this);
    const bool wasConnected = connected_;
    // adopt rather than insertBefore, so no separate addition is logged; recordMove writes the one
    // entry.
    newParent.adopt(std::move(self), reference && reference->parent_ == &newParent ? reference : nullptr);
    recordMove(oldParent, wasRecorded);
    // release leaves the subtree disconnected, so this tells the observer whenever the node lands
    // in the document, a move within it included.
    if (connected_ && !wasConnected) notifyConnected(*this);
}

// A move within the document is one entry; a move into or out of it reads as
// an addition or a removal to whoever mirrors the document.
void DomNode::recordMove(const DomNode& oldParent, bool wasRecorded) const
{
    const bool isRecorded = shouldRecord();
    DomChangeLog& log = ownerDocument_->changeLog();
    // NodeMoved names the new parent and the new next sibling, 0 at the end; moving node 7 under 3
    // before 9 logs 7, 3, 9.
    if (wasRecorded && isRecorded)
        log.record(
            {DomChangeKind::NodeMoved, nodeId_, parent_->nodeId_, parent_->nextSiblingId(*this), {}, {}});
    else if (wasRecorded)
        log.record({DomChangeKind::NodeRemoved, nodeId_, oldParent.nodeId_, 0, {}, {}});
    else if (isRecorded)
        parent_->recordAdded(*this);
}

std::vector<DomElement*> DomNode::getElementsByTagName(std::string_view name) const
{
    std::vector<DomElement*> found;
    for (DomNode* node = nextInTree(this); node; node = node->nextInTree(this)) {
        DomElement* element = node->asElement();
        if (element && element->matchesTagName(name)) found.push_back(element);
    }
    return found;
}

DomElement* DomNode::getElementById(std::string_view id) const
{
    // Any other node walks its own descendants comparing ids exactly; the node itself is not
    // checked.
    if (type_ == DomNodeType::Document) return ownerDocument_->indexedElementById(id);
    for (DomNode* node = nextInTree(this); node; node = node->nextInTree(this)) {
        DomElement* element = node->asElement();
        if (!element) continue;
        const std::string* value = element->findAttribute("id");
        if (value && *value == id) return element;
    }
    return nullptr;
}

bool DomNode::shouldRecord() const
{
    return connected_ && ownerDocument_->changeLog().accepts();
}

void DomNode::recordAdded(const DomNode& child) const
{
    // The entry gives the child, its parent and its next sibling (0 when last), and the child's
    // markup as serialised now.
    ownerDocument_->changeLog().record({DomChangeKind::NodeAdded,
                                        child.nodeId_,
                                        nodeId_,
                                        nextSiblingId(child),
                                        {},
                                        ownerDocument_->serializeNode(child)});
}

// Links child in before reference (null: at the end); this node owns it from now on.
DomNode* DomNode::adopt(std::unique_ptr<DomNode> child, DomNode* reference)
{
    DomNode* adopted = child.release();
    adopted->parent_ = this;
    adopted->nextSibling_ = reference;
    // With a reference the new node takes the reference's previous sibling; without one it follows
    // the current last child, e.g. X before B in A, B gets A.
    adopted->previousSibling_ = reference ? reference->previousSibling_ : lastChild_;
    if (adopted->previousSibling_)
        adopted->previousSibling_->nextSibling_ = adopted;
    else
        firstChild_ = adopted;
    if (reference)
        reference->previousSibling_ = adopted;
    else
        lastChild_ = adopted;
    ++childCount_;
    // Only a connected node that is or holds an element can shift the document's element order; a
    // lone text node passes false.
    ownerDocument_->treeChanged(connected_ && adopted->holdsElements());
    // Connects and indexes the whole added subtree, but only when this parent is in the document.
    if (connected_) adopted->setConnectedInSubtree(true);
    return adopted;
}

// Unlinks child, a child of this node, and hands it to the caller.
std::unique_ptr<DomNode> DomNode::release(DomNode& child)
{
    if (child.previousSibling_)
        child.previousSibling_->nextSibling_ = child.nextSibling_;
    else
        firstChild_ = child.nextSibling_;
    if (child.nextSibling_)
        child.nextSibling_->previousSibling_ = child.previousSibling_;
    else
        lastChild_ = child.previousSibling_;
    // Clearing all three links makes the child a root, so walks from it stay inside it.
    child.parent_ = child.nextSibling_ = child.previousSibling_ = nullptr;
    --childCount_;
    ownerDocument_->treeChanged(connected_ && child.holdsElements());
    // Disconnects and unindexes only a subtree that was in the document.
    if (child.connected_) child.setConnectedInSubtree(false);
    return std::unique_ptr<DomNode>(&child);
}

std::uint64_t DomNode::nextSiblingId(const DomNode& child) const
{
    const DomNode* sibling = child.nextSibling();
    return sibling ? sibling->nodeId_ : 0;
}

// Edits that bring nodes into the document are reported; the page parser
// reports its own progress element by element instead.
void DomNode::notifyConnected(DomNode& root) const
{
    DomTreeObserver* observer = ownerDocument_->observer();
    if (observer && !ownerDocument_->isParsing()) observer->subtreeConnected(root);
}

// The document indexes the elements in its tree as they enter and leave it.
void DomNode::setConnectedInSubtree(bool connected)
{
    DomDocument& document = *ownerDocument_;
    // Walks the subtree in document order, this node included, so every element in it is indexed
    // or unindexed.
    for (DomNode* node = this; node; node = node->nextInTree(this)) {
        node->connected_ = connected;
        if (DomElement* element = node->asElement()) {
            if (connected)
                document.elementConnected(*element);
            else
                document.elementDisconnected(*element);
        }
    }
}
