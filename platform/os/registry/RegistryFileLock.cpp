/*
 * Creates the registry's folder and FILE.lock when missing, then blocks in flock until it holds an
 * exclusive lock, retrying after signal interruptions. On any failure descriptor_ ends at -1, so
 * held() is false and the destructor does nothing.
 */
#include "platform/os/registry/RegistryFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

RegistryFileLock::RegistryFileLock(const std::string& registryPath)
{
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::path(registryPath).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    const std::string lockPath = registryPath + ".lock";
    descriptor_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file that cannot be opened leaves the lock not held, without reporting why.
    if (descriptor_ < 0) return;
    int locked;
    do {
        locked = flock(descriptor_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return;
    close(descriptor_);
    descriptor_ = -1;
}

RegistryFileLock::~RegistryFileLock()
{
    if (descriptor_ < 0) return;
    // Unlocking comes before closing; only a held lock has a descriptor to release.
    flock(descriptor_, LOCK_UN);
    close(descriptor_);
}
