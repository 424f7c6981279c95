/*
 * Owns the in-memory tree of a registry file and a record of how that file was read. Construction
 * and reopen mark the old tree deleted and read the file anew. readInto records whether the file
 * was unreadable or damaged. save consults that record: it sets a damaged file's text aside first,
 * and it refuses to write over an unreadable file. Public methods take lock_, and the private ones
 * run with it already held.
 */
#include "platform/os/registry/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/com/ErrorInfo.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/registry/RegistryResults.h"
#include "platform/os/registry/RegistryTextReader.h"
#include "platform/os/registry/RegistryTextWriter.h"

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder()
{
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    const passwd* user = getpwuid(getuid());
    // Without HOME the password database supplies the home folder; failing both, the current
    // folder is used.
    return user && user->pw_dir ? user->pw_dir : ".";
}

// FILE.damaged, or FILE.damaged.N with the first N that names no file.
std::string FreeDamagedCopyPath(const std::string& filePath)
{
    std::string path = filePath + ".damaged";
    // Example: with FILE.damaged and FILE.damaged.2 present, the loop returns FILE.damaged.3.
    for (int number = 2; AtomicFile::Exists(path); ++number)
        path = filePath + ".damaged." + std::to_string(number);
    return path;
}

}  // namespace

Registry::Registry(std::string filePath) : filePath_(std::move(filePath))
{
    std::lock_guard guard(lock_);
    // A damaged or unreadable file does not stop construction; the error goes only to the debug
    // output, and damage() reports it.
    if (FAILED(load())) debug_output::Write(error_info::Take() + "\n");
}

Registry& Registry::Process()
{
    // Constructed once, at the first call, with thread-safe initialisation.
    static Registry registry(DefaultFilePath());
    return registry;
}

std::string Registry::DefaultFilePath()
{
    std::string file = Environment("VQFORMS_REGISTRY");
    if (!file.empty()) return file;
    std::string configuration = Environment("XDG_CONFIG_HOME");
    if (configuration.empty()) configuration = HomeFolder() + "/.config";
    return configuration + "/vqforms/registry";
}

HRESULT Registry::reopen(std::string filePath)
{
    std::lock_guard guard(lock_);
    filePath_ = std::move(filePath);
    return load();
}

RegistryKey Registry::root(RegistryRoot root)
{
    std::lock_guard guard(lock_);
    return RegistryKey(this, tree_.root(root), std::string(RegistryRootName(root)));
}

std::string Registry::filePath() const
{
    std::lock_guard guard(lock_);
    return filePath_;
}

std::string Registry::damage() const
{
    std::lock_guard guard(lock_);
    return damage_;
}

HRESULT Registry::load()
{
    // Keys opened on the old tree see their nodes deleted and fail with REGISTRY_E_KEYDELETED,
    // instead of changing a tree that is no longer saved.
    tree_.markDeleted();
    tree_ = RegistryTree();
    return readInto(tree_);
}

// Under the file lock: the keys become what the file holds now, with the
// changes other processes made since it was read. A file that cannot be
// read leaves the keys as they are (and is not written over).
void Registry::refresh()
{
    RegistryTree fresh;
    if (FAILED(readInto(fresh))) debug_output::Write(error_info::Take() + "\n");
    // Only a file that could be read, even if damaged, is adopted; an unreadable one leaves tree_
    // as it was.
    if (!unreadable_) tree_.adopt(fresh);
}

bool Registry::fileExists() const
{
    return AtomicFile::Exists(filePath_);
}

HRESULT Registry::readInto(RegistryTree& tree)
{
    // Each read starts from a clean record, so damage reported earlier disappears once the file
    // reads whole.
    damage_.clear();
    damagedText_.reset();
    unreadable_ = false;
    std::string text;
    HRESULT hr = AtomicFile::Read(filePath_, &text);
    // Having no file yet means an empty registry, not damage.
    if (hr == S_FALSE) return S_OK;
    if (FAILED(hr)) {
        // unreadable_ makes save refuse, so a file that exists but cannot be read is never
        // replaced by an empty registry.
        unreadable_ = true;
        damage_ = error_info::Take() + "; the registry starts empty and the file is not written";
        return error_info::Fail(REGISTRY_E_DAMAGED, damage_);
    }
    RegistryTextReader reader(tree);
    reader.read(text);
    if (reader.problems().empty()) return S_OK;
    // The whole damaged text is kept so keepDamagedCopy can write it aside before the next save.
    // The copy path is chosen now so the damage message can name it.
    damagedText_ = std::move(text);
    damagedCopyPath_ = FreeDamagedCopyPath(filePath_);
    damage_ = describeDamage(reader.problems());
    return error_info::Fail(REGISTRY_E_DAMAGED, damage_);
}

std::string Registry::describeDamage(const std::vector<std::string>& problems) const
{
    std::string description = "The registry " + filePath_ + " is damaged: " + problems.front();
    if (problems.size() > 1)
        description += " (and " + std::to_string(problems.size() - 1) + " more unreadable lines)";
    return description + ". Everything else was read; the file will be kept as " + damagedCopyPath_ +
           " before the registry is next written.";
}

HRESULT Registry::save()
{
    if (unreadable_)
        return error_info::Fail(REGISTRY_E_WRITEFAULT, "Not writing over the registry " + filePath_ +
                                                           ", which could not be read: " + damage_);
    // The damaged text goes aside first; if that fails, the registry file is left untouched, and
    // the error information from keepDamagedCopy stands.
    if (damagedText_ && FAILED(keepDamagedCopy())) return REGISTRY_E_WRITEFAULT;
    if (FAILED(AtomicFile::Write(filePath_, RegistryTextWriter::Write(tree_))))
        return error_info::Fail(REGISTRY_E_WRITEFAULT, "Cannot save the registry: " + error_info::Take());
    return S_OK;
}

HRESULT Registry::keepDamagedCopy()
{
    if (FAILED(AtomicFile::Write(damagedCopyPath_, *damagedText_)))
        return error_info::Fail(
            REGISTRY_E_WRITEFAULT,
            "Cannot keep the damaged registry aside, so it is not written: " + error_info::Take());
    // With the text released, later saves skip the copy, so one damaged file yields one .damaged
    // file.
    damagedText_.reset();
    debug_output::Write("The damaged registry " + filePath_ + " was kept as " + damagedCopyPath_ + "\n");
    return S_OK;
}
