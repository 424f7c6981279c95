/*
 * Holds the log in two parts. record appends to the deque recent_, and entries() moves those into
 * the vector entries_ only when read. last and dropLast look at whichever part holds the newest
 * entry. bytes_ is the sum of sizeOf over every kept entry, checked against maxBytes_.
 */
#include "host/dom/DomChangeLog.h"

#include <iterator>
#include <utility>

const DomChange* DomChangeLog::last() const
{
    if (!recent_.empty()) return &recent_.back();
    return entries_.empty() ? nullptr : &entries_.back();
}

void DomChangeLog::dropLast()
{
    if (!recent_.empty())
        recent_.pop_back();
    else
        entries_.pop_back();
}

// A later value of the same thing on the same node makes the earlier one
// useless to a reader that replays the entries in order.
bool DomChangeLog::replacesLast(const DomChange& change) const
{
    const DomChange* previous = last();
    if (!previous || previous->kind != change.kind || previous->node != change.node) return false;
    switch (change.kind) {
        case DomChangeKind::TextChanged:
        case DomChangeKind::RuntimeStyleSet:
            return true;
        case DomChangeKind::AttributeSet:
            return previous->name == change.name;
        default:
            return false;
    }
}

void DomChangeLog::record(DomChange change)
{
    if (!accepts()) return;
    if (replacesLast(change)) {
        bytes_ -= sizeOf(*last());
        dropLast();
    }
    const std::size_t size = sizeOf(change);
    // The test is written so that no sum can wrap. With maxBytes_ 100, bytes_ 80 and a change of
    // 30, 80 > 70, so the log empties itself and refuses changes until takeEntries resets it.
    if (size > maxBytes_ || bytes_ > maxBytes_ - size) {
        entries_ = {};
        recent_ = {};
        bytes_ = 0;
        overflowed_ = true;
        return;
    }
    bytes_ += size;
    recent_.push_back(std::move(change));
}

const std::vector<DomChange>& DomChangeLog::entries() const
{
    if (!recent_.empty()) {
        entries_.reserve(entries_.size() + recent_.size());
        entries_.insert(entries_.end(), std::make_move_iterator(recent_.begin()),
                        std::make_move_iterator(recent_.end()));
        recent_.clear();
    }
    return entries_;
}

std::vector<DomChange> DomChangeLog::takeEntries()
{
    // Merges recent_ first so the vector handed over holds every entry; recording_ is left as it
    // was.
    entries();
    bytes_ = 0;
    overflowed_ = false;
    return std::exchange(entries_, {});
}
