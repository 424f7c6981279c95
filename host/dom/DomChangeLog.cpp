#include "host/dom/DomChangeLog.h"

#include <utility>

// A later value of the same thing on the same node makes the earlier one
// useless to a reader that replays the entries in order.
bool DomChangeLog::replacesLast(const DomChange& change) const
{
    if (entries_.empty()) return false;
    const DomChange& last = entries_.back();
    if (last.kind != change.kind || last.node != change.node) return false;
    switch (change.kind) {
        case DomChangeKind::TextChanged:
        case DomChangeKind::RuntimeStyleSet:
            return true;
        case DomChangeKind::AttributeSet:
            return last.name == change.name;
        default:
            return false;
    }
}

void DomChangeLog::record(DomChange change)
{
    if (!accepts()) return;
    if (replacesLast(change)) {
        bytes_ -= sizeOf(entries_.back());
        entries_.pop_back();
    }
    const std::size_t size = sizeOf(change);
    if (size > maxBytes_ || bytes_ > maxBytes_ - size) {
        entries_ = {};
        bytes_ = 0;
        overflowed_ = true;
        return;
    }
    bytes_ += size;
    entries_.push_back(std::move(change));
}

std::vector<DomChange> DomChangeLog::takeEntries()
{
    bytes_ = 0;
    overflowed_ = false;
    return std::exchange(entries_, {});
}
