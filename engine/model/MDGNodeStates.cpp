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
    auto [entry, inserted] = entries_.try_emplace(identity.get(), Entry{identity, flags});
    if (!inserted) entry->second.flags = flags;
}

std::uint32_t MDGNodeStates::defaultFlags() const
{
    return rebuilt_ && recalculated_ ? node_flags::kAnnouncingDefault : node_flags::kPlainDefault;
}

void MDGNodeStates::clearDispatchFlags()
{
    for (auto& [identity, entry] : entries_) entry.flags &= ~node_flags::kDispatchMask;
    rebuilt_ = false;
}

void MDGNodeStates::keepOnly(const std::function<bool(IUnknown*)>& keep)
{
    std::erase_if(entries_, [&](const auto& item) { return !keep(item.first); });
}

}  // namespace mdg
