#pragma once
#include <string>
#include <vector>

#include "tests/TemporaryFolder.h"

// A fresh temporary folder for a registry file, made the process's registry
// (and VQFORMS_REGISTRY) for the life of the object, so that a test never
// reads or writes the user's registry. The folder goes with the object.
class TemporaryRegistry {
public:
    TemporaryRegistry();
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;
    ~TemporaryRegistry() = default;

    const std::string& folder() const { return folder_.path(); }
    // FOLDER/registry.
    const std::string& file() const { return file_; }

    // The text of a file of the folder ("" when there is none).
    std::string read(const std::string& name = "registry") const;
    void write(const std::string& text, const std::string& name = "registry") const;
    // The names in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    TemporaryFolder folder_{"vqregistry"};
    std::string file_;
};
