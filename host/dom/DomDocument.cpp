/*
 * Keeps the document's lookups cached and tied to version counters. treeChanged advances
 * documentTreeVersion_, and elementsInOrder, sourceIndex and elementsByTagName recount only when
 * the version they were built at differs. The id and name indexes are instead kept eagerly, by
 * elementConnected, elementDisconnected and attributeChanged. nodeWithId builds its node map on
 * first use and then relies on nodeMade and nodeFreed.
 */
#include "host/dom/DomDocument.h"

#include <algorithm>

#include "host/dom/DomElement.h"
#include "host/dom/DomSerializer.h"
#include "platform/text/AsciiCase.h"

DomDocument::DomDocument() : DomNode(DomNodeType::Document, this) {}

DomDocument::~DomDocument()
{
    destroyChildren();
}

DomNode* DomDocument::nodeWithId(std::uint64_t id)
{
    // The document itself is answered here, since the walks below start at its first child.
    if (id == documentNodeId) return this;
    if (!indexingIds_) {
        // The first call maps every node the walk reaches. Later nodes enter and leave the map
        // through nodeMade and nodeFreed.
        for (DomNode* node = firstChild(); node; node = node->nextInTree(this))
            nodesById_[node->nodeId()] = node;
        indexingIds_ = true;
    }
    if (const auto found = nodesById_.find(id); found != nodesById_.end()) return found->second;
    // A miss costs a full walk. A node found that way is cached so the next lookup is direct, and
    // an id found nowhere gives null.
    for (DomNode* node = firstChild(); node; node = node->nextInTree(this)) {
        if (node->nodeId() != id) continue;
        nodesById_[id] = node;
        return node;
    }
    return nullptr;
}

DomElement* DomDocument::documentElement() const
{
    for (DomNode* child = firstChild(); child; child = child->nextSibling())
        if (child->isElement()) return child->asElement();
    return nullptr;
}

DomElement* DomDocument::body() const
{
    return firstInOrder(bodies_);
}

std::span<DomElement* const> DomDocument::elementsWithId(std::string_view value) const
{
    return indexed(ids_, value);
}

std::span<DomElement* const> DomDocument::elementsWithName(std::string_view value) const
{
    return indexed(names_, value);
}

std::span<DomElement* const> DomDocument::indexed(const ElementIndex& index, std::string_view value)
{
    auto found = index.find(value);
    return found == index.end() ? std::span<DomElement* const>() : found->second.elements();
}

DomElement* DomDocument::indexedElementById(std::string_view id) const
{
    return firstInOrder(elementsWithId(id));
}

DomElement* DomDocument::firstElementWithIdOrName(std::string_view value)
{
    DomElement* byId = firstInOrder(elementsWithId(value));
    DomElement* byName = firstInOrder(elementsWithName(value));
    // With one match, or the same element found both ways, no order is needed; otherwise the
    // earlier in document order wins.
    if (!byId || !byName || byId == byName) return byId ? byId : byName;
    return sourceIndex(*byId) < sourceIndex(*byName) ? byId : byName;
}

// Several elements share a value only on a faulty page; the order is counted
// then, once per change of the tree.
DomElement* DomDocument::firstInOrder(std::span<DomElement* const> elements) const
{
    if (elements.size() <= 1) return elements.empty() ? nullptr : elements.front();
    // sourceIndex may recount the order, which rewrites cached members, so this const lookup works
    // through a non-const reference.
    auto& self = const_cast<DomDocument&>(*this);
    return *std::min_element(elements.begin(), elements.end(), [&](DomElement* a, DomElement* b) {
        return self.sourceIndex(*a) < self.sourceIndex(*b);
    });
}

void DomDocument::setParsing(bool parsing)
{
    parsing_ = parsing;
    // Counting when parsing ends spares the first lookup after load a walk of the tree.
    if (!parsing) countOrder();
}

const std::vector<DomElement*>& DomDocument::elementsInOrder()
{
    if (orderVersion_ != documentTreeVersion_) countOrder();
    return elementsInOrder_;
}

const std::vector<DomElement*>& DomDocument::elementsByTagName(std::string_view name)
{
    // "*" shares the full order list and never takes a place among the kept lists.
    if (name == "*") return elementsInOrder();
    // At most 8 lists are kept; a name not among them evicts the oldest.
    constexpr std::size_t kKeptLists = 8;
    auto found = std::find_if(tagLists_.begin(), tagLists_.end(),
                              [&](const TagList& list) { return list.name == name; });
    if (found == tagLists_.end()) {
        if (tagLists_.size() == kKeptLists) tagLists_.erase(tagLists_.begin());
        // ~documentTreeVersion_ never equals the current version, so the new list is filled just
        // below.
        tagLists_.push_back({std::string(name), ~documentTreeVersion_, {}});
        found = tagLists_.end() - 1;
    }
    if (found->version != documentTreeVersion_) {
        found->elements.clear();
        for (DomElement* element : elementsInOrder())
            if (element->matchesTagName(name)) found->elements.push_back(element);
        found->version = documentTreeVersion_;
    }
    return found->elements;
}

std::int32_t DomDocument::sourceIndex(const DomElement& element)
{
    // An element of another document, or one out of the tree, has no place in this order.
    if (!element.isConnected() || &element.ownerDocument() != this) return -1;
    if (orderVersion_ != documentTreeVersion_) countOrder();
    return element.orderIndex_;
}

void DomDocument::countOrder()
{
    elementsInOrder_.clear();
    // Numbers elements from 0 in document order. For html, head and body they get 0, 1 and 2, so
    // orderIndex_ equals the element's position in elementsInOrder_.
    for (DomNode* node = nextInTree(this); node; node = node->nextInTree(this)) {
        if (DomElement* element = node->asElement()) {
            element->orderIndex_ = static_cast<std::int32_t>(elementsInOrder_.size());
            elementsInOrder_.push_back(element);
        }
    }
    orderVersion_ = documentTreeVersion_;
}

void DomDocument::elementConnected(DomElement& element)
{
    if (const std::string* id = element.findAttribute("id")) addToIndex(ids_, *id, element);
    if (const std::string* name = element.findAttribute("name")) addToIndex(names_, *name, element);
    if (element.matchesTagName("body")) bodies_.push_back(&element);
}

void DomDocument::elementDisconnected(DomElement& element)
{
    if (const std::string* id = element.findAttribute("id")) removeFromIndex(ids_, *id, element);
    if (const std::string* name = element.findAttribute("name")) removeFromIndex(names_, *name, element);
    if (element.matchesTagName("body"))
        bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &element), bodies_.end());
}

// The index follows the value the element now reads, so an element with the
// attribute written twice in different case stays indexed by the one it answers.
void DomDocument::attributeChanged(DomElement& element, std::string_view name, const std::string* oldValue,
                                   const std::string* newValue)
{
    for (const auto& [indexedName, index] :
         {std::pair<const char*, ElementIndex*>{"id", &ids_}, {"name", &names_}}) {
        if (!element.isAttributeName(name, indexedName)) continue;
        // add does not check for duplicates. The element is therefore taken out under both the old
        // and the new value before it is added under the value it now reads, so it is never listed
        // twice under one value.
        if (oldValue) removeFromIndex(*index, *oldValue, element);
        if (newValue) removeFromIndex(*index, *newValue, element);
        if (const std::string* now = element.findAttribute(indexedName)) addToIndex(*index, *now, element);
    }
}

void DomDocument::addToIndex(ElementIndex& index, const std::string& value, DomElement& element)
{
    index[value].add(element);
}

void DomDocument::removeFromIndex(ElementIndex& index, const std::string& value, DomElement& element)
{
    auto found = index.find(value);
    // An entry whose last element has left is erased, so a value without elements is never found
    // in the index.
    if (found != index.end() && found->second.remove(element)) index.erase(found);
}

std::span<DomElement* const> DomDocument::IndexedElements::elements() const
{
    if (!several_.empty()) return several_;
    return single_ ? std::span<DomElement* const>(&single_, 1) : std::span<DomElement* const>();
}

// One element sits in single_, and a second moves both into several_: adding A gives single_ A,
// then adding B gives several_ {A, B}.
void DomDocument::IndexedElements::add(DomElement& element)
{
    if (!several_.empty()) {
        several_.push_back(&element);
    } else if (single_) {
        several_ = {single_, &element};
        single_ = nullptr;
    } else {
        single_ = &element;
    }
}

bool DomDocument::IndexedElements::remove(DomElement& element)
{
    if (several_.empty()) {
        if (single_ == &element) single_ = nullptr;
        return !single_;
    }
    several_.erase(std::remove(several_.begin(), several_.end(), &element), several_.end());
    // Dropping back to one element returns it to single_: removing A from {A, B} leaves single_ B,
    // and remove returns false.
    if (several_.size() == 1) {
        single_ = several_.front();
        several_ = {};
    }
    return !single_ && several_.empty();
}

void DomDocument::addLiteralTag(std::string_view localName)
{
    literalTags_.insert(AsciiCase::lower(localName));
}

bool DomDocument::isLiteralTag(std::string_view localName) const
{
    // Skips the lower-casing copy when no literal tags were added.
    return !literalTags_.empty() && literalTags_.count(AsciiCase::lower(localName)) > 0;
}

std::string DomDocument::serializeNode(const DomNode& node) const
{
    return DomSerializer(*this).serializeNode(node);
}

std::string DomDocument::serializeChildren(const DomNode& node) const
{
    return DomSerializer(*this).serializeChildren(node);
}

std::string DomDocument::documentHTML() const
{
    std::string html = doctype_.empty() ? std::string() : "<!DOCTYPE " + doctype_ + ">";
    return html + serializeChildren(*this);
}

std::string DomDocument::allocateUniqueID()
{
    // Numbers count up from 1 per document, giving "ms__id1", then "ms__id2".
    return "ms__id" + std::to_string(nextUniqueNumber_++);
}
