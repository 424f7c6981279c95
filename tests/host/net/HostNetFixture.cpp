#include "tests/host/net/HostNetFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

HostNetFixture::HostNetFixture()
{
    test_routes::AddStandard(server_);
    std::string pattern = (std::filesystem::temp_directory_path() / "vqnetXXXXXX").string();
    folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    loader().setErrorOutput([this](const std::string& line) { errorLines_.push_back(line); });
}

HostNetFixture::~HostNetFixture()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string HostNetFixture::writeFile(const std::string& name, const std::string& content) const
{
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}
