#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum class DomChangeKind {
    NodeAdded,
    NodeRemoved,
    NodeMoved,
    AttributeSet,
    AttributeRemoved,
    TextChanged,
    RuntimeStyleSet,
};

// One mutation of a connected tree, in terms a mirror of the page can replay
// without reaching back into nodes that may since have been freed. Nodes are
// named by their node ids; 0 names no node.
//   NodeAdded:        node inserted under parent before nextSibling (0 = at the end);
//                     markup is the node's serialisation at that moment.
//   NodeRemoved:      node taken from parent.
//   NodeMoved:        node taken from its old parent and put under parent before nextSibling.
//   AttributeSet:     name = value on node (element).
//   AttributeRemoved: name removed from node (element).
//   TextChanged:      the data of a text or comment node is now value.
//   RuntimeStyleSet:  the runtime style of node (element) is now value (CSS
//                     declarations that take precedence over its own style).
struct DomChange {
    DomChangeKind kind;
    std::uint64_t node = 0;
    std::uint64_t parent = 0;
    std::uint64_t nextSibling = 0;
    std::string name;
    std::string value;
};

// The ordered record of mutations made to a document's tree after it was
// loaded. A live view drains it and mirrors the entries in order. Changes to
// nodes not in the document (a fragment being built) are not recorded; their
// insertion into the document is.
//
// The log holds at most maxBytes of entries, so that a page changed for hours
// with nobody draining the log (a headless run) does not grow without bound.
// A change that sets what the last entry set on the same node (the text of a
// field typed into, an attribute written again) replaces that entry. When the
// log would still pass its bound it drops its entries and records nothing
// more until drained: it has overflowed, and its reader mirrors the whole
// document afresh instead of replaying.
class DomChangeLog {
public:
    static constexpr std::size_t defaultMaxBytes = std::size_t{32} << 20;

    bool isRecording() const { return recording_; }
    void setRecording(bool recording) { recording_ = recording; }
    // Recording and not overflowed: a change made now would be kept.
    bool accepts() const { return recording_ && !overflowed_; }
    void setMaxBytes(std::size_t bytes) { maxBytes_ = bytes; }

    void record(DomChange change);
    // The entries in the order recorded.
    const std::vector<DomChange>& entries() const;
    // The bytes the entries hold, their text included.
    std::size_t bytes() const { return bytes_; }
    // True when entries were dropped since the log was last drained.
    bool overflowed() const { return overflowed_; }
    // Hands the entries recorded so far to the caller and starts afresh, no
    // longer overflowed.
    std::vector<DomChange> takeEntries();

private:
    static std::size_t sizeOf(const DomChange& change)
    {
        return sizeof(DomChange) + change.name.size() + change.value.size();
    }
    bool replacesLast(const DomChange& change) const;
    const DomChange* last() const;
    void dropLast();

    bool recording_ = true;
    bool overflowed_ = false;
    std::size_t maxBytes_ = defaultMaxBytes;
    std::size_t bytes_ = 0;
    // Recording appends to blocks, so that a log of many entries never moves
    // the earlier ones (as one growing list does each time it grows); they
    // join the list read only when it is read.
    mutable std::vector<DomChange> entries_;
    mutable std::deque<DomChange> recent_;
};
