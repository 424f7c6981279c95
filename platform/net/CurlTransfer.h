#pragma once
#include <curl/curl.h>

#include <cstddef>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

// One HTTP exchange over a libcurl easy handle: the handle is set up from
// the request (method, header fields, body, credentials, User-Agent,
// timeouts, redirects followed up to the limit, http and https only), the
// answer is collected as it arrives. Run it with perform, or add handle()
// to a multi handle and call finish with the code it ends with.
class CurlTransfer {
public:
    explicit CurlTransfer(HttpRequest request);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* handle() const { return easy_; }

    // Runs the exchange on the calling thread and returns when it has ended.
    HttpResponse perform();
    // The answer, once the exchange has ended with `code`.
    HttpResponse finish(CURLcode code);

private:
    void configure();
    void configureMethod();
    void configureHeaders();
    void configureLimits();
    HttpResponse failed(CURLcode code);
    std::string describe(CURLcode code) const;
    void startAnswer(std::string_view statusLine);
    void receiveHeaderLine(std::string_view line);

    static std::size_t ReceiveBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t ReceiveHeader(char* data, std::size_t size, std::size_t count, void* self);
    static HRESULT ResultOf(CURLcode code);

    HttpRequest request_;
    // The URL fetched: the request's, or its substitute.
    std::string address_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    HttpResponse response_;
    bool bodyTooLarge_ = false;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};
