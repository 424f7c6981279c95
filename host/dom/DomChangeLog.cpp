#include "host/dom/DomChangeLog.h"

#include <utility>

void DomChangeLog::record(DomChange change)
{
    if (!recording_) return;
    entries_.push_back(std::move(change));
}

std::vector<DomChange> DomChangeLog::takeEntries()
{
    return std::exchange(entries_, {});
}
