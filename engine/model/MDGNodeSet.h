#pragma once
#include <map>

#include "platform/com/ComPtr.h"

namespace mdg {

// A set of nodes ordered by identity, holding a reference to each.
using MDGNodeSet = std::map<IUnknown*, ComPtr<IUnknown>>;

inline void AddNode(MDGNodeSet& set, const ComPtr<IUnknown>& identity)
{
    set.emplace(identity.get(), identity);
}

}  // namespace mdg
