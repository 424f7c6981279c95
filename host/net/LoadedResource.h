#pragma once
#include <string>

#include "platform/com/HResult.h"

// What a load gives: the document's final URL (after redirects), its
// content type and charset, and its bytes; or why it failed.
struct LoadedResource {
    HRESULT result = S_OK;
    std::string error;        // why it failed, with the URL
    std::string url;          // the absolute URL, after redirects
    std::string contentType;  // lower case, e.g. "text/html"
    std::string charset;      // the Content-Type's charset, "" when none
    std::string bytes;

    bool succeeded() const { return SUCCEEDED(result); }

    static LoadedResource Failure(HRESULT result, std::string error, std::string url)
    {
        LoadedResource failure;
        failure.result = result;
        failure.error = std::move(error);
        failure.url = std::move(url);
        return failure;
    }
};
