#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/os/registry/RegistryKey.h"
#include "platform/os/registry/RegistryRoot.h"
#include "platform/os/registry/RegistryTree.h"

// The registry of an installation: keys and values under three roots, kept
// in one text file (see RegistryTextWriter) that is read when the registry is
// opened and written again, whole and atomically, after each change.
//
// A file that cannot be read entirely is damaged: every line that could be
// read is kept, damage() says which lines were not, and before the registry
// is next written the damaged file is kept beside it as FILE.damaged (or
// FILE.damaged.2, …), so nothing of it is lost. A file that exists but cannot
// be read at all is never written over.
//
// Each change is made under an advisory lock on FILE.lock (see
// RegistryFileLock) to the keys as the file holds them at that moment, so
// that processes changing one registry at once keep each other's changes.
class Registry {
public:
    explicit Registry(std::string filePath);
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The registry of this process, opened at first use on DefaultFilePath().
    static Registry& Process();
    // $VQFORMS_REGISTRY, else $XDG_CONFIG_HOME/vqforms/registry, else
    // ~/.config/vqforms/registry.
    static std::string DefaultFilePath();

    // Opens another file in place of this one; keys opened before then fail
    // with REGISTRY_E_KEYDELETED. S_OK, or REGISTRY_E_DAMAGED with error
    // information when the file is damaged.
    HRESULT reopen(std::string filePath);

    RegistryKey root(RegistryRoot root);
    std::string filePath() const;
    // What could not be read from the file, or "" when it was read whole.
    std::string damage() const;

private:
    friend class RegistryKey;

    HRESULT load();
    HRESULT readInto(RegistryTree& tree);
    void refresh();
    bool fileExists() const;
    HRESULT save();
    HRESULT keepDamagedCopy();
    std::string describeDamage(const std::vector<std::string>& problems) const;

    mutable std::mutex lock_;
    std::string filePath_;
    RegistryTree tree_;
    std::string damage_;
    // The text of a damaged file and where it goes before the file is next written.
    std::optional<std::string> damagedText_;
    std::string damagedCopyPath_;
    bool unreadable_ = false;
};
