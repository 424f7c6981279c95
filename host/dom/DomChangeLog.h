#pragma once
#include <cstdint>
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
class DomChangeLog {
public:
    bool isRecording() const { return recording_; }
    void setRecording(bool recording) { recording_ = recording; }

    void record(DomChange change);
    const std::vector<DomChange>& entries() const { return entries_; }
    // Hands the entries recorded so far to the caller and starts afresh.
    std::vector<DomChange> takeEntries();

private:
    bool recording_ = true;
    std::vector<DomChange> entries_;
};
