#include "host/testrunner/EchoServer.h"

#include <civetweb.h>

#include <array>

#include "platform/text/AsciiCase.h"
#include "platform/text/HtmlText.h"

namespace {

// Where the test forms send their submissions.
constexpr std::array<const char*, 3> kEchoServices{
    "http://xformstest.org/cgi-bin/echo.sh",
    "https://xformstest.org/cgi-bin/echo.sh",
    "http://www.xformstest.org/cgi-bin/echo.sh",
};
constexpr const char* kEchoPath = "/cgi-bin/echo.sh";

// A header's CGI variable: HTTP_ and its name in capitals with "_" for "-".
std::string CgiName(const std::string& header)
{
    std::string name = "HTTP_";
    // Example: "X-Custom-Id" gives "HTTP_X_CUSTOM_ID".
    for (char c : header) name += c == '-' ? '_' : AsciiCase::toUpper(c);
    return name;
}

// The request's body, up to the largest shown; the rest is read and dropped
// so that the client is not left sending.
std::string ReadBody(mg_connection* connection)
{
    std::string body;
    std::array<char, 8192> buffer{};
    for (;;) {
        const int read = mg_read(connection, buffer.data(), buffer.size());
        if (read <= 0) break;
        // room drops to 0 once maxBodyBytes are kept. The min stops the unsigned subtraction from
        // wrapping, and later reads still drain the connection but append nothing.
        const std::size_t room = EchoServer::maxBodyBytes - std::min(body.size(), EchoServer::maxBodyBytes);
        body.append(buffer.data(), std::min(static_cast<std::size_t>(read), room));
    }
    return body;
}

}  // namespace

EchoServer::~EchoServer()
{
    stop();
}

bool EchoServer::start(std::string& error)
{
    mg_init_library(0);
    // Port 0 lets the system choose a free port, and the option list ends with nullptr.
    std::array<const char*, 5> options{"listening_ports", "127.0.0.1:0", "num_threads", "4", nullptr};
    mg_callbacks callbacks{};
    // All callbacks are left empty; requests reach the handler registered below.
    context_ = mg_start(&callbacks, this, options.data());
    if (!context_) {
        error = "the echo server cannot listen on 127.0.0.1";
        return false;
    }
    std::array<mg_server_port, 4> listening{};
    // The chosen port is known only after the start, so it is read back from the listening sockets
    // and the first one is used.
    if (mg_get_server_ports(context_, static_cast<int>(listening.size()), listening.data()) < 1) {
        error = "cannot tell the port the echo server listens on";
        stop();
        return false;
    }
    port_ = listening[0].port;
    mg_set_request_handler(context_, "/", &EchoServer::HandleRequest, this);
    return true;
}

void EchoServer::stop()
{
    // This returns at once when the server was never started or is already stopped, so the
    // destructor may call it after a failed start.
    if (!context_) return;
    mg_stop(context_);
    context_ = nullptr;
}

std::string EchoServer::address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::pair<std::string, std::string>> EchoServer::StandIns(int port)
{
    std::vector<std::pair<std::string, std::string>> standIns;
    for (const char* service : kEchoServices)
        standIns.emplace_back(service, "http://127.0.0.1:" + std::to_string(port) + kEchoPath);
    return standIns;
}

std::string EchoServer::ResultsPage(const std::string& method, const std::string& queryString,
                                    const std::vector<std::pair<std::string, std::string>>& headers,
                                    const std::string& body)
{
    // Headers keep their order. Content-Type goes to CONTENT_TYPE rather than HTTP_CONTENT_TYPE,
    // and the sent Content-Length is dropped in favour of the size of the body kept.
    std::string variables = "REQUEST_METHOD=" + method + "\nQUERY_STRING=" + queryString + "\n";
    std::string contentType;
    for (const auto& [name, value] : headers) {
        if (AsciiCase::equalIgnoringCase(name, "Content-Type"))
            contentType = value;
        else if (!AsciiCase::equalIgnoringCase(name, "Content-Length"))
            variables += CgiName(name) + "=" + value + "\n";
    }
    variables += "CONTENT_TYPE=" + contentType + "\nCONTENT_LENGTH=" + std::to_string(body.size()) + "\n";
    // The variables and the body are each HTML-escaped into a pre element, with the ids
    // environment and body.
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Results from echo.sh</title></head>\n"
           "<body><h1>Results from echo.sh</h1>\n<pre id=\"environment\">" +
           html_text::Escape(variables) + "</pre>\n<pre id=\"body\">" + html_text::Escape(body) +
           "</pre>\n</body></html>\n";
}

int EchoServer::HandleRequest(mg_connection* connection, void*)
{
    const mg_request_info* request = mg_get_request_info(connection);
    std::vector<std::pair<std::string, std::string>> headers;
    // A null header name or value from the library becomes an empty string.
    for (int i = 0; i < request->num_headers; ++i)
        headers.emplace_back(request->http_headers[i].name ? request->http_headers[i].name : "",
                             request->http_headers[i].value ? request->http_headers[i].value : "");
    const std::string body = ReadBody(connection);
    const std::string page = ResultsPage(request->request_method ? request->request_method : "",
                                         request->query_string ? request->query_string : "", headers, body);
    // Content-Length is the page's size even for HEAD, whose body alone is then left out.
    mg_printf(connection,
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %zu\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\n\r\n",
              page.size());
    if (std::string_view(request->request_method ? request->request_method : "") != "HEAD")
        mg_write(connection, page.data(), page.size());
    // A non-zero return tells civetweb the request was handled.
    return 200;
}
