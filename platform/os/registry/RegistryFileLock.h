#pragma once
#include <string>

// An advisory lock on FILE.lock beside the registry file, held from
// construction to destruction, so that processes changing the same registry
// take turns: each reads the file, changes it and writes it whole while no
// other does. The lock file stays; only the lock on it comes and goes.
//
// When the lock file cannot be made (its folder cannot be created or
// written), the change goes on unlocked: writing the registry beside it
// then fails too, and says why.
class RegistryFileLock {
public:
    explicit RegistryFileLock(const std::string& registryPath);
    RegistryFileLock(const RegistryFileLock&) = delete;
    RegistryFileLock& operator=(const RegistryFileLock&) = delete;
    ~RegistryFileLock();

    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};
