#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/loop/EventLoop.h"
#include "host/net/HostNetworking.h"
#include "tests/TemporaryFolder.h"
#include "tests/platform/net/TestRoutes.h"

// A host thread's networking on a virtual-clock loop, the test server with
// its standard routes, a temporary folder for local files, and the lines
// the loader wrote to its error output.
class HostNetFixture : public ::testing::Test {
protected:
    HostNetFixture();

    UrlLoader& loader() { return networking_.loader(); }
    // Writes a file into the temporary folder and returns its path.
    std::string writeFile(const std::string& name, const std::string& content) const;

    EventLoop loop_;
    HostNetworking networking_{loop_};
    TestHttpServer server_;
    TemporaryFolder temporary_{"vqnet"};
    const std::string& folder_ = temporary_.path();
    std::vector<std::string> errorLines_;
};
