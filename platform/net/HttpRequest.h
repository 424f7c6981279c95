#pragma once
#include <string>

#include "platform/net/HttpHeaders.h"
#include "platform/net/NetworkSettings.h"

// One HTTP exchange to make: method, absolute http(s) URL, header fields,
// body, credentials (basic authentication when a user is given) and the
// settings it runs under.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::string user;
    std::string password;
    NetworkSettings settings = NetworkSettings::Current();
};
