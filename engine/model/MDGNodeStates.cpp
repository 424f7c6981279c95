/*
 * Keeps a flag word per node identity, with a default word chosen by the rebuild and recalculate
 * switches. It also lists the entries holding dispatch bits, so clearing them walks only that
 * list.
 */
#include "engine/model/MDGNodeStates.h"

#include "engine/model/MDGNodeFlags.h"

namespace mdg {

std::uint32_t MDGNodeStates::flagsOf(IUnknown* identity) const
{
    auto found = entries_.find(identity);
    return found == entries_.end() ? defaultFlags() : found->second.flags;
}

void MDGNodeStates::store(const ComPtr<IUnknown>& identity, std::uint32_t flags)
{
    auto [entry, inserted] = entries_.try_emplace(identity.get(), Entry{identity, 0});
    // Only a word that newly gains dispatch bits is listed; a new entry counts as having none.
    bool wasAnnouncing = !inserted && (entry->second.flags & node_flags::kDispatchMask) != 0;
    entry->second.flags = flags;
    if (!wasAnnouncing && (flags & node_flags::kDispatchMask) != 0) announcing_.push_back(identity.get());
}

std::uint32_t MDGNodeStates::defaultFlags() const
{
    return rebuilt_ && recalculated_ ? node_flags::kAnnouncingDefault : node_flags::kPlainDefault;
}

void MDGNodeStates::clearDispatchFlags()
{
    for (IUnknown* identity : announcing_) {
        auto found = entries_.find(identity);
        if (found != entries_.end()) found->second.flags &= ~node_flags::kDispatchMask;
    }
    announcing_.clear();
    rebuilt_ = false;
}

void MDGNodeStates::keepOnly(const std::function<bool(IUnknown*)>& keep)
{
    std::erase_if(entries_, [&](const auto& item) { return !keep(item.first); });
    // Drops listed pointers whose entry is gone, so the list names only stored entries.
    std::erase_if(announcing_, [this](IUnknown* identity) { return !entries_.contains(identity); });
}

}  // namespace mdg
