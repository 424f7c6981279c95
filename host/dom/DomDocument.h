#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/dom/DomChangeLog.h"
#include "host/dom/DomNode.h"
#include "host/dom/DomTextMemory.h"

class DomComment;
class DomElement;
class DomProcessingInstruction;
class DomText;
class DomTreeObserver;

// The page: the root of the tree, the factory and numbering of its nodes,
// the log of changes made to it after loading, and the prefixed tags whose
// content is literal text. It keeps what page operations look up so that
// they cost the same on a page of a hundred elements and of a hundred
// thousand: an index of the ids and names of the elements in its tree, kept
// as elements enter and leave it and as those attributes change, and the
// document order of its elements, counted as the page is loaded and again
// when first asked for after a change of its tree, and kept until the next.
class DomDocument : public DomNode {
public:
    static constexpr std::uint64_t documentNodeId = 1;

    DomDocument();
    // Frees the tree while the count of its text is still there to give back to.
    ~DomDocument() override;

    // The text after "<!DOCTYPE" as the page wrote it, trimmed; "" without one.
    const std::string& doctype() const { return doctype_; }
    void setDoctype(std::string doctype) { doctype_ = std::move(doctype); }

    DomElement* documentElement() const;
    // The first "body" element in document order (one is rarely more).
    DomElement* body() const;

    // Makes the content of prefixed elements with this local name (any
    // prefix, any case) literal text up to their end tag, as with "instance".
    void addLiteralTag(std::string_view localName);
    bool isLiteralTag(std::string_view localName) const;

    std::string serializeNode(const DomNode& node) const;
    std::string serializeChildren(const DomNode& node) const;
    // The whole page as HTML, doctype first.
    std::string documentHTML() const;

    // The page's watcher of new elements (null: none); not owned.
    DomTreeObserver* observer() const { return observer_; }
    void setObserver(DomTreeObserver* observer) { observer_ = observer; }
    // True while the parser builds the page itself. When it has built it,
    // the document order of its elements is counted with it.
    bool isParsing() const { return parsing_; }
    void setParsing(bool parsing);

    // The elements in the tree whose id (or name) attribute is value, in no
    // particular order; empty when none. Valid until the index next changes.
    std::span<DomElement* const> elementsWithId(std::string_view value) const;
    std::span<DomElement* const> elementsWithName(std::string_view value) const;
    // The first in document order of the elements in the tree with this id.
    DomElement* indexedElementById(std::string_view id) const;
    // The first in document order of the elements whose id or name is value.
    DomElement* firstElementWithIdOrName(std::string_view value);
    // Every element of the tree in document order (the list is kept until the
    // tree next changes).
    const std::vector<DomElement*>& elementsInOrder();
    // The elements of the tree whose tag name matches (as getElementsByTagName
    // matches), in document order; the lists of the last few names asked for
    // are kept until the tree next changes.
    const std::vector<DomElement*>& elementsByTagName(std::string_view name);
    // The element's position in elementsInOrder(); -1 when it is not in the tree.
    std::int32_t sourceIndex(const DomElement& element);
    // Counts changes to the shape of any tree of this document's nodes: what
    // is kept by the count is stale once it moves on.
    std::uint64_t treeVersion() const { return treeVersion_; }
    // Counts the changes to the elements of the document's own tree only,
    // which is what its order and lists depend on: building elements outside
    // it (createElement, markup parsed before it is inserted) and changing
    // text (a control showing its value) leave them be.
    std::uint64_t documentTreeVersion() const { return documentTreeVersion_; }

    // Kept up to date by the nodes as a tree changes; elementsOfDocument when
    // the nodes that came or went hold elements of the document's tree.
    void treeChanged(bool elementsOfDocument)
    {
        ++treeVersion_;
        if (elementsOfDocument) ++documentTreeVersion_;
    }
    void elementConnected(DomElement& element);
    void elementDisconnected(DomElement& element);
    // An attribute of an element in the tree changed from oldValue (null: it
    // was absent) to newValue (null: removed).
    void attributeChanged(DomElement& element, std::string_view name, const std::string* oldValue,
                          const std::string* newValue);

    // The node of this document with this id; null when there is none. The
    // first call indexes the tree; from then on every node made or freed
    // keeps the index, so that a live view finds the node a browser names
    // at once on a page of any size. A node that was out of the tree at the
    // first call is found by a walk of the tree when it is back in it.
    DomNode* nodeWithId(std::uint64_t id);
    // Kept up to date by the nodes as they are made and freed.
    void nodeMade(DomNode& node)
    {
        if (indexingIds_) nodesById_[node.nodeId()] = &node;
    }
    void nodeFreed(const DomNode& node)
    {
        if (indexingIds_) nodesById_.erase(node.nodeId());
    }

    DomChangeLog& changeLog() { return changeLog_; }
    // The text and attributes all of this document's nodes hold.
    DomTextMemory& textMemory() { return textMemory_; }
    const DomTextMemory& textMemory() const { return textMemory_; }
    std::uint64_t allocateNodeId() { return nextNodeId_++; }
    std::string allocateUniqueID();

private:
    // The elements that share one value. Nearly every value names one
    // element, which the entry holds itself, so that finding it reaches no
    // other block of memory.
    class IndexedElements {
    public:
        std::span<DomElement* const> elements() const;
        void add(DomElement& element);
        // True when no element is left.
        bool remove(DomElement& element);

    private:
        DomElement* single_ = nullptr;      // the one element, while only one has the value
        std::vector<DomElement*> several_;  // the elements, while more than one has it
    };
    // Values are looked up as they come (a view of the text), without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using ElementIndex = std::unordered_map<std::string, IndexedElements, TextHash, std::equal_to<>>;
    static std::span<DomElement* const> indexed(const ElementIndex& index, std::string_view value);
    static void addToIndex(ElementIndex& index, const std::string& value, DomElement& element);
    static void removeFromIndex(ElementIndex& index, const std::string& value, DomElement& element);
    DomElement* firstInOrder(std::span<DomElement* const> elements) const;
    void countOrder();

    ElementIndex ids_;
    ElementIndex names_;
    std::vector<DomElement*> bodies_;  // in the tree, in no particular order
    std::uint64_t treeVersion_ = 0;
    std::uint64_t documentTreeVersion_ = 0;
    std::uint64_t orderVersion_ =
        ~std::uint64_t(0);  // the document tree version elementsInOrder_ was counted at
    std::vector<DomElement*> elementsInOrder_;
    struct TagList {
        std::string name;
        std::uint64_t version;
        std::vector<DomElement*> elements;
    };
    std::deque<TagList> tagLists_;  // oldest first; a list stays where it is while kept
    bool indexingIds_ = false;
    std::unordered_map<std::uint64_t, DomNode*> nodesById_;
    std::string doctype_;
    std::unordered_set<std::string> literalTags_;  // lower case
    DomChangeLog changeLog_;
    DomTextMemory textMemory_;
    DomTreeObserver* observer_ = nullptr;
    bool parsing_ = false;
    std::uint64_t nextNodeId_ = documentNodeId + 1;
    std::uint64_t nextUniqueNumber_ = 1;
};
