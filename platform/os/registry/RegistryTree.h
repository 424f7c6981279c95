#pragma once
#include <array>
#include <memory>

#include "platform/os/registry/RegistryNode.h"
#include "platform/os/registry/RegistryRoot.h"

// The keys of the registry in memory: one tree under each root.
class RegistryTree {
public:
    RegistryTree();

    const std::shared_ptr<RegistryNode>& root(RegistryRoot root) const;
    // Marks every key deleted: the tree is being replaced.
    void markDeleted();
    // Takes over what `fresh` holds; see RegistryNode::adopt.
    void adopt(RegistryTree& fresh);

private:
    std::array<std::shared_ptr<RegistryNode>, std::size(kRegistryRoots)> roots_;
};
