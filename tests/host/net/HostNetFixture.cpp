/*
 * Builds the networking test fixture: the test server gets its standard routes, and every line the
 * loader writes to its error output is kept in errorLines_ for the tests to check.
 */
#include "tests/host/net/HostNetFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

HostNetFixture::HostNetFixture()
{
    test_routes::AddStandard(server_);
    loader().setErrorOutput([this](const std::string& line) { errorLines_.push_back(line); });
}

std::string HostNetFixture::writeFile(const std::string& name, const std::string& content) const
{
    return temporary_.write(name, content);
}
