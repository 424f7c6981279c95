/*
 * Implements a registry key node holding shared subkey nodes and a list of named values. Both are
 * looked up by name without regard to case. Removing a subkey marks it and all its descendants
 * deleted before dropping it, so anyone still holding a pointer into that subtree can tell it is
 * gone.
 */
#include "platform/os/RegistryNode.h"

#include <algorithm>

#include "platform/com/DispatchTable.h"

namespace {

auto ValueNamedAs(std::string_view name)
{
    return [name](const RegistryNamedValue& value) {
        return dispatch_detail::NamesEqualIgnoringCase(value.name, name);
    };
}

auto KeyNamedAs(std::string_view name)
{
    return [name](const std::shared_ptr<RegistryNode>& key) {
        return dispatch_detail::NamesEqualIgnoringCase(key->name(), name);
    };
}

}  // namespace

std::shared_ptr<RegistryNode> RegistryNode::findSubkey(std::string_view name) const
{
    auto found = std::find_if(subkeys_.begin(), subkeys_.end(), KeyNamedAs(name));
    return found == subkeys_.end() ? nullptr : *found;
}

std::shared_ptr<RegistryNode> RegistryNode::subkey(std::string_view name)
{
    if (auto existing = findSubkey(name)) return existing;
    // A child is created only when findSubkey finds none, so names stay unique regardless of case;
    // a new node takes the spelling given here.
    return subkeys_.emplace_back(std::make_shared<RegistryNode>(std::string(name)));
}

bool RegistryNode::removeSubkey(std::string_view name)
{
    auto found = std::find_if(subkeys_.begin(), subkeys_.end(), KeyNamedAs(name));
    if (found == subkeys_.end()) return false;
    (*found)->markDeleted();
    subkeys_.erase(found);
    return true;
}

const RegistryValue* RegistryNode::findValue(std::string_view name) const
{
    auto found = std::find_if(values_.begin(), values_.end(), ValueNamedAs(name));
    // The pointer refers into values_ and stays valid only until the value list changes.
    return found == values_.end() ? nullptr : &found->value;
}

void RegistryNode::setValue(std::string_view name, RegistryValue value)
{
    auto found = std::find_if(values_.begin(), values_.end(), ValueNamedAs(name));
    // Setting an existing name replaces its value but keeps the stored spelling of the name and
    // its position.
    if (found != values_.end())
        found->value = std::move(value);
    else
        values_.push_back(RegistryNamedValue{std::string(name), std::move(value)});
}

bool RegistryNode::removeValue(std::string_view name)
{
    return std::erase_if(values_, ValueNamedAs(name)) > 0;
}

void RegistryNode::markDeleted()
{
    deleted_ = true;
    // Deletion is marked recursively, so a key opened deep inside a removed subtree also sees
    // itself deleted.
    for (const auto& key : subkeys_) key->markDeleted();
}
