#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// A fresh folder of the system's temporary folder for the files of a test;
// it goes, with all that is in it, when the object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "vqtest")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "no temporary folder for " << prefix;
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }

    // The folder's path; empty when it could not be made.
    const std::string& path() const { return path_; }
    // FOLDER/name.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file of the folder and answers its path.
    std::string write(const std::string& name, const std::string& content) const
    {
        std::string path = file(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::string path_;
};
