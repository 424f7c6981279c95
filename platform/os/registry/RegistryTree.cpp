/*
 * Keeps one node for each root in roots_, indexed by the root's number. markDeleted and adopt pass
 * each call on to every root node, and adopt pairs the roots of the two trees by index.
 */
#include "platform/os/registry/RegistryTree.h"

RegistryTree::RegistryTree()
{
    for (RegistryRoot root : kRegistryRoots)
        roots_[static_cast<std::size_t>(root)] =
            std::make_shared<RegistryNode>(std::string(RegistryRootName(root)));
}

const std::shared_ptr<RegistryNode>& RegistryTree::root(RegistryRoot root) const
{
    return roots_[static_cast<std::size_t>(root)];
}

void RegistryTree::markDeleted()
{
    for (const auto& root : roots_) root->markDeleted();
}

void RegistryTree::adopt(RegistryTree& fresh)
{
    for (std::size_t index = 0; index < roots_.size(); ++index) roots_[index]->adopt(*fresh.roots_[index]);
}
