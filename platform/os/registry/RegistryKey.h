#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/os/registry/RegistryValue.h"

class Registry;
class RegistryNode;

// A handle to one key of a Registry, from Registry::root() and then open()
// or create(). Paths name subkeys below the key, parted by backslashes
// ("CLSID\\{…}\\InprocServer32"); names of keys and values are matched
// without regard to case. Each change is saved before the call returns.
//
// Every call returns S_OK or a failure with error information:
// REGISTRY_E_NOTFOUND (no such key or value), REGISTRY_E_KEYDELETED (the key
// was deleted after it was opened), E_INVALIDARG (a name a key cannot have),
// REGISTRY_E_WRITEFAULT (the change is made but the file was not written).
class RegistryKey {
public:
    RegistryKey() = default;

    bool isOpen() const { return node_ != nullptr; }
    // "HKEY_CLASSES_ROOT\\CLSID", with each name as it was first written.
    const std::string& path() const { return path_; }

    HRESULT open(std::string_view subkeyPath, RegistryKey* key) const;
    // Opens the subkey, creating it and the keys on its way where missing.
    HRESULT create(std::string_view subkeyPath, RegistryKey* key) const;
    // Deletes the subkey with everything under it.
    HRESULT deleteSubtree(std::string_view subkeyPath) const;
    // The names of the subkeys, in the order they were created.
    HRESULT enumerateSubkeys(std::vector<std::string>* names) const;

    // The default value has the empty name.
    HRESULT queryValue(std::string_view name, RegistryValue* value) const;
    HRESULT setValue(std::string_view name, const RegistryValue& value) const;
    HRESULT deleteValue(std::string_view name) const;
    // The values, in the order they were created.
    HRESULT enumerateValues(std::vector<RegistryNamedValue>* values) const;

private:
    friend class Registry;
    RegistryKey(Registry* registry, std::shared_ptr<RegistryNode> node, std::string path);

    // Runs the action with the registry locked, once the key is known to be usable.
    template <class Action>
    HRESULT whileLocked(Action action) const;
    // Runs a change the same way, with the registry file locked and read
    // again first. A change that only takes away needs no lock while there
    // is no file.
    template <class Action>
    HRESULT whileChanging(bool onlyTakesAway, Action action) const;
    // Follows the names from this key; REGISTRY_E_NOTFOUND names the first missing key.
    HRESULT walk(std::span<const std::string_view> names, std::shared_ptr<RegistryNode>* node,
                 std::string* path) const;
    std::string describeValue(std::string_view name) const;

    Registry* registry_ = nullptr;
    std::shared_ptr<RegistryNode> node_;
    std::string path_;
};
