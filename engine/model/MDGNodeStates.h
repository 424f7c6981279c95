#pragma once
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/com/ComPtr.h"

namespace mdg {

// The state word of every node that has one, and the two switches that
// decide the word of the nodes that have none. Each entry holds a reference
// to its node, so a node's state can never pass to another node that happens
// to reuse its memory.
class MDGNodeStates {
public:
    std::uint32_t flagsOf(IUnknown* identity) const;
    bool has(IUnknown* identity, std::uint32_t bits) const { return (flagsOf(identity) & bits) != 0; }
    void store(const ComPtr<IUnknown>& identity, std::uint32_t flags);
    void add(const ComPtr<IUnknown>& identity, std::uint32_t bits)
    {
        store(identity, flagsOf(identity.get()) | bits);
    }
    void remove(const ComPtr<IUnknown>& identity, std::uint32_t bits)
    {
        store(identity, flagsOf(identity.get()) & ~bits);
    }

    // The word of a node without an entry.
    std::uint32_t defaultFlags() const;

    // rebuild sets the switch; recalculate copies it; clearDispatchFlags
    // clears it together with every stored dispatch bit.
    void setRebuilt()
    {
        rebuilt_ = true;
        recalculated_ = false;
    }
    void startRecalculation() { recalculated_ = rebuilt_; }
    void clearDispatchFlags();

    // Drops the entries whose node the predicate rejects.
    void keepOnly(const std::function<bool(IUnknown*)>& keep);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        ComPtr<IUnknown> node;
        std::uint32_t flags;
    };
    std::unordered_map<IUnknown*, Entry> entries_;
    // The entries whose word holds dispatch bits, so that clearing them costs
    // what the last cycle announced, not the size of the map.
    std::vector<IUnknown*> announcing_;
    bool rebuilt_ = false;
    bool recalculated_ = false;
};

}  // namespace mdg
