#include "DomNode.h"

#include <algorithm>
#include <utility>

#include "DomDocument.h"
#include "DomElement.h"
#include "DomTreeObserver.h"

DomNode::DomNode(DomNodeType type, DomDocument* ownerDocument)
    : type_(type),
      ownerDocument_(ownerDocument),
      nodeId_(type == DomNodeType::Document ? DomDocument::documentNodeId : ownerDocument->allocateNodeId()),
      connected_(type == DomNodeType::Document)
{
}

// Frees the subtree one node at a time: each node is destroyed only after its
// children have been moved out, so no destructor ever recurses.
DomNode::~DomNode()
{
    if (binding_) binding_->nodeDestroyed();
    std::vector<std::unique_ptr<DomNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<DomNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_) pending.push_back(std::move(child));
        node->children_.clear();
    }
}

DomNode& DomNode::treeRoot()
{
    DomNode* node = this;
    while (node->parent_) node = node->parent_;
    return *node;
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

std::vector<DomElement*> DomNode::children() const
{
    std::vector<DomElement*> elements;
    for (const auto& child : children_)
        if (child->isElement()) elements.push_back(child->asElement());
    return elements;
}

DomNode* DomNode::firstChild() const
{
    return children_.empty() ? nullptr : children_.front().get();
}

DomNode* DomNode::lastChild() const
{
    return children_.empty() ? nullptr : children_.back().get();
}

DomNode* DomNode::nextSibling() const
{
    if (!parent_ || indexInParent_ + 1 >= parent_->children_.size()) return nullptr;
    return parent_->children_[indexInParent_ + 1].get();
}

DomNode* DomNode::previousSibling() const
{
    if (!parent_ || indexInParent_ == 0) return nullptr;
    return parent_->children_[indexInParent_ - 1].get();
}


DomNode* DomNode::nextInTree(const DomNode* root) const
{
    if (!children_.empty()) return children_.front().get();
    return nextSkippingChildren(root);
}

DomNode* DomNode::nextSkippingChildren(const DomNode* root) const
{
    for (const DomNode* node = this; node && node != root; node = node->parent_)
        if (DomNode* sibling = node->nextSibling()) return sibling;
    return nullptr;
}

DomNode* DomNode::appendChild(std::unique_ptr<DomNode> child)
{
    return insertBefore(std::move(child), nullptr);
}

DomNode* DomNode::insertBefore(std::unique_ptr<DomNode> child, DomNode* reference)
{
    const std::size_t index = reference && reference->parent_ == this ? reference->indexInParent_ : children_.size();
    DomNode* inserted = adopt(std::move(child), index);
    if (shouldRecord()) recordAdded(*inserted);
    if (connected_) notifyConnected(*inserted);
    return inserted;
}

std::unique_ptr<DomNode> DomNode::removeChild(DomNode& child)
{
    if (child.parent_ != this) return nullptr;
    if (shouldRecord()) ownerDocument_->changeLog().record({DomChangeKind::NodeRemoved, child.nodeId_, nodeId_, 0, {}, {}});
    return release(child.indexInParent_);
}

std::vector<std::unique_ptr<DomNode>> DomNode::removeAllChildren()
{
    std::vector<std::unique_ptr<DomNode>> removed;
    while (!children_.empty()) removed.push_back(removeChild(*children_.back()));
    std::reverse(removed.begin(), removed.end());
    return removed;
}

void DomNode::moveTo(DomNode& newParent, DomNode* reference)
{
    if (!parent_ || reference == this) return;
    for (const DomNode* ancestor = &newParent; ancestor; ancestor = ancestor->parent_)
        if (ancestor == this) return;
    DomNode& oldParent = *parent_;
    const bool wasRecorded = shouldRecord();
    std::unique_ptr<DomNode> self = oldParent.release(indexInParent_);
    const std::size_t index =
        reference && reference->parent_ == &newParent ? reference->indexInParent_ : newParent.children_.size();
    const bool wasConnected = connected_;
    newParent.adopt(std::move(self), index);
    recordMove(oldParent, wasRecorded);
    if (connected_ && !wasConnected) notifyConnected(*this);
}

// A move within the document is one entry; a move into or out of it reads as
// an addition or a removal to whoever mirrors the document.
void DomNode::recordMove(const DomNode& oldParent, bool wasRecorded) const
{
    const bool isRecorded = shouldRecord();
    DomChangeLog& log = ownerDocument_->changeLog();
    if (wasRecorded && isRecorded)
        log.record({DomChangeKind::NodeMoved, nodeId_, parent_->nodeId_, parent_->nextSiblingId(*this), {}, {}});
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
    return connected_ && ownerDocument_->changeLog().isRecording();
}

void DomNode::recordAdded(const DomNode& child) const
{
    ownerDocument_->changeLog().record({DomChangeKind::NodeAdded, child.nodeId_, nodeId_, nextSiblingId(child), {},
                                        ownerDocument_->serializeNode(child)});
}

DomNode* DomNode::adopt(std::unique_ptr<DomNode> child, std::size_t index)
{
    child->parent_ = this;
    if (connected_) child->setConnectedInSubtree(true);
    DomNode* adopted = child.get();
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    renumberChildrenFrom(index);
    return adopted;
}

std::unique_ptr<DomNode> DomNode::release(std::size_t index)
{
    std::unique_ptr<DomNode> child = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    renumberChildrenFrom(index);
    child->parent_ = nullptr;
    child->indexInParent_ = 0;
    if (child->connected_) child->setConnectedInSubtree(false);
    return child;
}

void DomNode::renumberChildrenFrom(std::size_t index)
{
    for (std::size_t i = index; i < children_.size(); ++i) children_[i]->indexInParent_ = i;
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

void DomNode::setConnectedInSubtree(bool connected)
{
    for (DomNode* node = this; node; node = node->nextInTree(this)) node->connected_ = connected;
}
