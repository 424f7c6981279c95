#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How downloads behave: how long they may take, how many redirects they
// follow, how large an answer may grow, and the product token that names
// this program to servers. The process keeps one current set that new
// loaders and request objects start from; the host sets it from its
// configuration.
struct NetworkSettings {
    // Each limit counts only when above 0.
    std::int64_t connectTimeoutMilliseconds = 30'000;
    std::int64_t totalTimeoutMilliseconds = 120'000;
    long maxRedirects = 10;
    std::size_t maxResponseBytes = 64u << 20;
    std::string productToken = "vqforms/1.00";
    // Services answered from elsewhere: a URL that begins with the first
    // text is fetched from the second followed by the rest of the URL (a
    // test run's own server standing in for a service on the network). The
    // first that matches counts; the answer keeps the URL asked for.
    std::vector<std::pair<std::string, std::string>> substitutes;

    // Where url is fetched from: url itself unless a substitute matches.
    std::string addressOf(const std::string& url) const;

    // The User-Agent header: carries the product token.
    std::string userAgent() const;

    static NetworkSettings Current();
    static void SetCurrent(NetworkSettings settings);
};
