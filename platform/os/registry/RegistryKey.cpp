/*
 * Implements handles on registry keys. Each handle holds its Registry, a shared pointer to its
 * node in the tree, and its full backslash path. Reads go through whileLocked, which takes the
 * registry mutex and rejects keys whose node was deleted. Changes go through whileChanging, which
 * also takes the file lock and rereads the file so the change lands on what other processes saved;
 * the change then writes the whole tree with save.
 */
#include "platform/os/registry/RegistryKey.h"

#include <algorithm>
#include <optional>

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryFileLock.h"
#include "platform/os/registry/RegistryResults.h"
#include "platform/os/registry/RegistryTextFormat.h"

namespace {

// The names of a path; empty names (doubled or outer backslashes) are skipped.
std::vector<std::string_view> NamesOf(std::string_view path)
{
    std::vector<std::string_view> names;
    while (!path.empty()) {
        std::string_view name = path.substr(0, path.find('\\'));
        if (!name.empty()) names.push_back(name);
        // min keeps the last name, which has no backslash after it, from removing more than
        // remains. Example: a, two backslashes, b, backslash gives the names a and b.
        path.remove_prefix(std::min(path.size(), name.size() + 1));
    }
    return names;
}

// The keys from the root to the key of this path ("HKEY_CLASSES_ROOT\\CLSID": 1).
std::size_t DepthOf(std::string_view path)
{
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\'));
}

}  // namespace

RegistryKey::RegistryKey(Registry* registry, std::shared_ptr<RegistryNode> node, std::string path)
    : registry_(registry), node_(std::move(node)), path_(std::move(path))
{
}

template <class Action>
HRESULT RegistryKey::whileLocked(Action action) const
{
    // Nothing of registry_ is touched until isOpen succeeds.
    if (!isOpen()) return error_info::Fail(E_INVALIDARG, "The registry key is not open");
    std::lock_guard guard(registry_->lock_);
    if (node_->deleted()) return error_info::Fail(REGISTRY_E_KEYDELETED, "The key " + path_ + " was deleted");
    return action();
}

template <class Action>
HRESULT RegistryKey::whileChanging(bool onlyTakesAway, Action action) const
{
    if (!isOpen()) return error_info::Fail(E_INVALIDARG, "The registry key is not open");
    std::lock_guard guard(registry_->lock_);
    std::optional<RegistryFileLock> fileLock;
    // The file lock is skipped for an unreadable file, since save refuses anyway. Removals also
    // skip it when no file exists, so a deletion creates neither the folder nor the lock file.
    if (!registry_->unreadable_ && (!onlyTakesAway || registry_->fileExists()))
        fileLock.emplace(registry_->filePath_);
    // The file is reread only while the lock is held; otherwise the change applies to the tree as
    // last read.
    if (fileLock && fileLock->held()) registry_->refresh();
    // The deleted check follows refresh, so it sees the tree as refresh left it.
    if (node_->deleted()) return error_info::Fail(REGISTRY_E_KEYDELETED, "The key " + path_ + " was deleted");
    return action();
}

HRESULT RegistryKey::open(std::string_view subkeyPath, RegistryKey* key) const
{
    return whileLocked([&] {
        std::shared_ptr<RegistryNode> node;
        std::string path;
        HRESULT hr = walk(NamesOf(subkeyPath), &node, &path);
        if (SUCCEEDED(hr)) *key = RegistryKey(registry_, std::move(node), std::move(path));
        return hr;
    });
}

HRESULT RegistryKey::create(std::string_view subkeyPath, RegistryKey* key) const
{
    std::vector<std::string_view> names = NamesOf(subkeyPath);
    for (std::string_view name : names) {
        if (!RegistryTextFormat::IsKeyName(name))
            return error_info::Fail(E_INVALIDARG, "A key cannot be named \"" + std::string(name) + "\"");
    }
    // Depth is checked before any locking, and only for an open key. Example: below
    // HKEY_CLASSES_ROOT\CLSID (depth 1), creating a\b would lie at depth 3.
    if (isOpen() && DepthOf(path_) + names.size() > RegistryTextFormat::kMostKeyDepth)
        return error_info::Fail(E_INVALIDARG,
                                "Keys lie at most " + std::to_string(RegistryTextFormat::kMostKeyDepth) +
                                    " levels deep; the key asked for below " + path_ + " would lie " +
                                    std::to_string(DepthOf(path_) + names.size()) + " levels deep");
    return whileChanging(false, [&] {
        std::shared_ptr<RegistryNode> node = node_;
        std::string path = path_;
        bool created = false;
        for (std::string_view name : names) {
            // Whether any key is new decides whether to save; creating only existing keys writes
            // nothing.
            created = created || !node->findSubkey(name);
            node = node->subkey(name);
            // The path takes the stored spelling of existing keys, not the case asked for.
            path += "\\" + node->name();
        }
        *key = RegistryKey(registry_, std::move(node), std::move(path));
        return created ? registry_->save() : S_OK;
    });
}

HRESULT RegistryKey::deleteSubtree(std::string_view subkeyPath) const
{
    std::vector<std::string_view> names = NamesOf(subkeyPath);
    // A removal needs a last name to remove, so a path that yields no names is refused.
    if (isOpen() && names.empty())
        return error_info::Fail(E_INVALIDARG, "No subkey of " + path_ + " named to delete");
    return whileChanging(true, [&] {
        std::shared_ptr<RegistryNode> parent;
        std::string path;
        // All names but the last lead to the parent. removeSubkey then drops the last name
        // together with its subtree and marks that subtree deleted.
        HRESULT hr = walk(std::span(names).first(names.size() - 1), &parent, &path);
        if (FAILED(hr)) return hr;
        if (!parent->removeSubkey(names.back()))
            return error_info::Fail(REGISTRY_E_NOTFOUND, "No key " + path + "\\" + std::string(names.back()));
        return registry_->save();
    });
}

HRESULT RegistryKey::enumerateSubkeys(std::vector<std::string>* names) const
{
    return whileLocked([&] {
        names->clear();
        for (const auto& subkey : node_->subkeys()) names->push_back(subkey->name());
        return S_OK;
    });
}

HRESULT RegistryKey::queryValue(std::string_view name, RegistryValue* value) const
{
    return whileLocked([&] {
        const RegistryValue* found = node_->findValue(name);
        // An empty name stands for the key's default value, as describeValue words it.
        if (!found) return error_info::Fail(REGISTRY_E_NOTFOUND, "No " + describeValue(name));
        *value = *found;
        return S_OK;
    });
}

HRESULT RegistryKey::setValue(std::string_view name, const RegistryValue& value) const
{
    return whileChanging(false, [&] {
        node_->setValue(name, value);
        return registry_->save();
    });
}

HRESULT RegistryKey::deleteValue(std::string_view name) const
{
    // Passing true makes a removal take the file lock only when the registry file exists.
    return whileChanging(true, [&] {
        if (!node_->removeValue(name))
            return error_info::Fail(REGISTRY_E_NOTFOUND, "No " + describeValue(name));
        return registry_->save();
    });
}

HRESULT RegistryKey::enumerateValues(std::vector<RegistryNamedValue>* values) const
{
    return whileLocked([&] {
        *values = node_->values();
        return S_OK;
    });
}

// Starts at this key and follows each name with findSubkey. On the first missing name it fails,
// naming the path so far, and leaves node and path at the last key found.
HRESULT RegistryKey::walk(std::span<const std::string_view> names, std::shared_ptr<RegistryNode>* node,
                          std::string* path) const
{
    *node = node_;
    *path = path_;
    for (std::string_view name : names) {
        std::shared_ptr<RegistryNode> subkey = (*node)->findSubkey(name);
        if (!subkey)
            return error_info::Fail(REGISTRY_E_NOTFOUND, "No key " + *path + "\\" + std::string(name));
        *node = std::move(subkey);
        *path += "\\" + (*node)->name();
    }
    return S_OK;
}

std::string RegistryKey::describeValue(std::string_view name) const
{
    // The empty name is described as the default value rather than as a quoted empty string.
    if (name.empty()) return "default value in " + path_;
    return "value \"" + std::string(name) + "\" in " + path_;
}
