/*
 * Points the process's registry, and the VQFORMS_REGISTRY variable, at a file named "registry" in
 * a fresh temporary folder, then lets tests read, write and list that folder's files.
 */
#include "tests/platform/os/registry/TemporaryRegistry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/registry/Registry.h"

TemporaryRegistry::TemporaryRegistry()
{
    file_ = folder_.file("registry");
    // The overwrite flag 1 replaces any value the variable already has before the registry is
    // reopened on the new file.
    setenv("VQFORMS_REGISTRY", file_.c_str(), 1);
    Registry::Process().reopen(file_);
}

std::string TemporaryRegistry::read(const std::string& name) const
{
    // If the file is missing, the stream fails, nothing is copied into text, and the result is "".
    std::ifstream file(folder_.file(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void TemporaryRegistry::write(const std::string& text, const std::string& name) const
{
    folder_.write(name, text);
}

std::vector<std::string> TemporaryRegistry::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no set order, so the names are sorted to make comparisons
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}
