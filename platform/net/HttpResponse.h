#pragma once
#include <string>

#include "platform/com/HResult.h"
#include "platform/net/HttpHeaders.h"

// How an HTTP exchange ended. `result` fails only when no answer arrived in
// full (no connection, a timeout, too many redirects, a cut or oversized
// body); an answer with an error status is a success at this level.
struct HttpResponse {
    HRESULT result = S_OK;
    std::string error;  // why it failed, with the URL
    long status = 0;
    std::string statusText;
    HttpHeaders headers;  // of the last answer, after redirects
    std::string body;
    std::string url;  // the URL that answered, after redirects

    bool succeeded() const { return SUCCEEDED(result); }
    // The body as UTF-8 text: a byte order mark is dropped, and a body in
    // ISO-8859-1 (by the Content-Type's charset) is converted.
    std::string text() const;
};
