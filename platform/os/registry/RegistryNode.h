#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/registry/RegistryValue.h"

// One key of the registry in memory. Names of subkeys and values are matched
// without regard to case and keep the case they were first given; both stay
// in the order they were created. A key taken out of the tree is marked
// deleted, with everything under it, so that handles still open on it fail.
class RegistryNode {
public:
    explicit RegistryNode(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    bool deleted() const { return deleted_; }

    std::shared_ptr<RegistryNode> findSubkey(std::string_view name) const;
    // The subkey of that name, created at the end when there is none.
    std::shared_ptr<RegistryNode> subkey(std::string_view name);
    // Takes the subkey out and marks it deleted; false when there is none.
    bool removeSubkey(std::string_view name);
    const std::vector<std::shared_ptr<RegistryNode>>& subkeys() const { return subkeys_; }

    const RegistryValue* findValue(std::string_view name) const;
    // Replaces the data of an existing value in place, or adds the value at the end.
    void setValue(std::string_view name, RegistryValue value);
    bool removeValue(std::string_view name);
    const std::vector<RegistryNamedValue>& values() const { return values_; }

    // Marks this key and everything under it deleted.
    void markDeleted();

    // Makes this key hold what `fresh` holds (the same key as read again
    // from the file): the values and subkeys of `fresh`, in its order. Keys
    // present in both stay the same objects, so that handles on them go on
    // working; keys that are gone are marked deleted.
    void adopt(RegistryNode& fresh);

private:
    std::string name_;
    std::vector<std::shared_ptr<RegistryNode>> subkeys_;
    std::vector<RegistryNamedValue> values_;
    bool deleted_ = false;
};
