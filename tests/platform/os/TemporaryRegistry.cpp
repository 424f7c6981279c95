/*
 * Gives a test a private registry file in a fresh temporary folder. The constructor creates the
 * folder, points VQFORMS_REGISTRY at a file inside it, and reopens the process-wide registry
 * there. The destructor removes the folder and everything in it. The remaining methods read, write
 * and list files in that folder.
 */
#include "TemporaryRegistry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/Registry.h"

TemporaryRegistry::TemporaryRegistry()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vqregistryXXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the buffer's data is passed and the same
    // string then serves as the folder name.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    file_ = folder_ + "/registry";
    // Setting the variable and reopening the already open process registry make both later default
    // lookups and the current registry use the temporary file.
    setenv("VQFORMS_REGISTRY", file_.c_str(), 1);
    Registry::Process().reopen(file_);
}

TemporaryRegistry::~TemporaryRegistry() { std::filesystem::remove_all(folder_); }

std::string TemporaryRegistry::read(const std::string& name) const
{
    // A missing file reads as an empty string.
    std::ifstream file(folder_ + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void TemporaryRegistry::write(const std::string& text, const std::string& name) const
{
    std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
}

std::vector<std::string> TemporaryRegistry::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    // Sorted, so tests can compare against a fixed list whatever the directory order.
    std::sort(names.begin(), names.end());
    return names;
}
