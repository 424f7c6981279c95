/*
 * Holds a key's subkeys and values in vectors kept in creation order and finds them by a linear,
 * case-blind search on names. A new name is appended; an existing one is reused or replaced in
 * place. Removing or losing a key sets the deleted flag on it and on every key below it, and open
 * handles check that flag. adopt merges a freshly read copy into the live tree so that surviving
 * nodes keep their identity.
 */
#include "platform/os/registry/RegistryNode.h"

#include <algorithm>
#include <unordered_set>

#include "platform/com/DispatchTable.h"
#include "platform/text/AsciiCase.h"

namespace {

auto ValueNamedAs(std::string_view name)
{
    return [name](const RegistryNamedValue& value) { return AsciiCase::equalIgnoringCase(value.name, name); };
}

auto KeyNamedAs(std::string_view name)
{
    return [name](const std::shared_ptr<RegistryNode>& key) {
        return AsciiCase::equalIgnoringCase(key->name(), name);
    };
}

}  // namespace

std::shared_ptr<RegistryNode> RegistryNode::findSubkey(std::string_view name) const
{
    auto found = std::find_if(subkeys_.begin(), subkeys_.end(), KeyNamedAs(name));
    return found == subkeys_.end() ? nullptr : *found;
}

// Appends only when no name matches without regard to case, so asking for "clsid" after "CLSID"
// returns the first key and keeps its case.
std::shared_ptr<RegistryNode> RegistryNode::subkey(std::string_view name)
{
    if (auto existing = findSubkey(name)) return existing;
    return subkeys_.emplace_back(std::make_shared<RegistryNode>(std::string(name)));
}

bool RegistryNode::removeSubkey(std::string_view name)
{
    auto found = std::find_if(subkeys_.begin(), subkeys_.end(), KeyNamedAs(name));
    if (found == subkeys_.end()) return false;
    (*found)->markDeleted();
    // The node is marked deleted just above, before erase drops the tree's reference, because open
    // handles may still hold the node through their own shared_ptr.
    subkeys_.erase(found);
    return true;
}

const RegistryValue* RegistryNode::findValue(std::string_view name) const
{
    auto found = std::find_if(values_.begin(), values_.end(), ValueNamedAs(name));
    return found == values_.end() ? nullptr : &found->value;
}

void RegistryNode::setValue(std::string_view name, RegistryValue value)
{
    auto found = std::find_if(values_.begin(), values_.end(), ValueNamedAs(name));
    if (found != values_.end())
        found->value = std::move(value);
    else
        values_.push_back(RegistryNamedValue{std::string(name), std::move(value)});
}

bool RegistryNode::removeValue(std::string_view name)
{
    // Removes every entry whose name matches; returns true when at least one was removed.
    return std::erase_if(values_, ValueNamedAs(name)) > 0;
}

void RegistryNode::markDeleted()
{
    // Uses an explicit stack instead of recursion, so keys nested hundreds deep add no call depth.
    std::vector<RegistryNode*> pending{this};
    while (!pending.empty()) {
        RegistryNode* key = pending.back();
        pending.pop_back();
        key->deleted_ = true;
        for (const auto& subkey : key->subkeys_) pending.push_back(subkey.get());
    }
}

// Key by key with a list of its own: keys missing here are taken from
// `fresh` whole.
void RegistryNode::adopt(RegistryNode& fresh)
{
    std::vector<std::pair<RegistryNode*, RegistryNode*>> pending{{this, &fresh}};
    while (!pending.empty()) {
        auto [kept, read] = pending.back();
        pending.pop_back();
        kept->values_ = std::move(read->values_);
        std::vector<std::shared_ptr<RegistryNode>> subkeys;
        std::unordered_set<const RegistryNode*> stayed;
        subkeys.reserve(read->subkeys_.size());
        // Builds the new subkey list in the order of `fresh`. A key present under both is kept as
        // the live object and queued so its own contents are merged in turn.
        for (auto& readSubkey : read->subkeys_) {
            std::shared_ptr<RegistryNode> existing = kept->findSubkey(readSubkey->name());
            if (!existing) {
                subkeys.push_back(std::move(readSubkey));
                continue;
            }
            pending.emplace_back(existing.get(), readSubkey.get());
            stayed.insert(existing.get());
            subkeys.push_back(std::move(existing));
        }
        // Any live subkey not matched above is gone from the file, so it and everything below it
        // are marked deleted.
        for (const auto& old : kept->subkeys_)
            if (!stayed.contains(old.get())) old->markDeleted();
        kept->subkeys_ = std::move(subkeys);
    }
}
