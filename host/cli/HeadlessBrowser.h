#pragma once
#include <functional>
#include <string>

#include "host/loop/EventLoop.h"
#include "host/net/HostNetworking.h"
#include "host/windows/Browser.h"
#include "host/windows/HeadlessDialogs.h"

// The browser as the commands that load pages run it: on the registry
// they were given (else the installation's), with the user-agent tokens
// components registered, one event loop on a virtual clock with the host's
// networking, and dialogs answered from the command line. Problems go to
// `report`, one line each.
class HeadlessBrowser {
public:
    using Report = std::function<void(const std::string& line)>;

    // `command` names the command in what is reported ("vqforms run"). The
    // loop's clock is virtual unless a command shows pages live (real).
    HeadlessBrowser(const std::string& command, const std::string& registryFile, Report report,
                    EventLoop::Clock clock = EventLoop::Clock::Virtual);
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Says through `report` which parts of the product the registry lacks:
    // the page filter (pages then pass through unchanged) and, with
    // `engine`, the engine (forms then do nothing), with how to register
    // them.
    void reportMissingComponents(bool engine) const;

    EventLoop& loop() { return loop_; }
    UrlLoader& loader() { return network_.loader(); }
    HeadlessDialogs& dialogs() { return dialogs_; }
    Browser& browser() { return browser_; }

private:
    // Opens the registry and takes the user-agent tokens from it, before
    // anything reads either.
    static bool UseRegistry(const std::string& command, const std::string& registryFile,
                            const Report& report);

    std::string command_;
    Report report_;
    [[maybe_unused]] bool registryUsed_;
    EventLoop loop_;
    HostNetworking network_;
    HeadlessDialogs dialogs_;
    Browser browser_;
};
