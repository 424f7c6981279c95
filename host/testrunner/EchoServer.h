#pragma once
#include <string>
#include <utility>
#include <vector>

struct mg_connection;
struct mg_context;

// The echo service of the test forms, run on 127.0.0.1: every request, of
// any method and path, is answered with a page titled "Results from
// echo.sh" that shows what was sent as a CGI script sees it (REQUEST_METHOD,
// QUERY_STRING, CONTENT_TYPE, CONTENT_LENGTH, HTTP_… for each header field)
// and the body sent, as text.
class EchoServer {
public:
    // The largest body shown; the rest is read and dropped.
    static constexpr std::size_t maxBodyBytes = 16u << 20;

    EchoServer() = default;
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    // Listens on a free port of 127.0.0.1; false with `error` when it cannot.
    bool start(std::string& error);
    void stop();
    int port() const { return port_; }
    // http://127.0.0.1:PORT + path.
    std::string address(const std::string& path) const;

    // The addresses of the echo service the test forms post to, each with
    // the address of this server that stands in for it.
    std::vector<std::pair<std::string, std::string>> standIns() const { return StandIns(port_); }
    // The same for a server listening on port.
    static std::vector<std::pair<std::string, std::string>> StandIns(int port);

    // The page that answers a request (exposed for its tests).
    static std::string ResultsPage(const std::string& method, const std::string& queryString,
                                   const std::vector<std::pair<std::string, std::string>>& headers,
                                   const std::string& body);

private:
    static int HandleRequest(mg_connection* connection, void* server);

    mg_context* context_ = nullptr;
    int port_ = 0;
};
