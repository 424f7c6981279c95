#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/HttpHeaders.h"

// What the test server was sent.
struct TestHttpRequest {
    std::string method;
    std::string target;  // path and query
    HttpHeaders headers;
    std::string body;
};

// What a route answers, and how: in full, cut short (the header promises
// more body than is sent before the connection closes), or never (the
// connection stays open and silent until the client gives up).
struct TestHttpReply {
    enum class Delivery { Complete, CutShort, NeverAnswer };

    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Delivery delivery = Delivery::Complete;
};

// A small HTTP/1.1 server on 127.0.0.1 at a free port, answering each
// connection on a thread of its own and closing it after one answer. It
// keeps every request it was sent. Unknown paths answer 404.
class TestHttpServer {
public:
    using Route = std::function<TestHttpReply(const TestHttpRequest&)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // An exact path, or with a trailing "/" every path below it.
    void route(std::string path, Route answer);
    std::string url(std::string_view path) const;
    std::vector<TestHttpRequest> received() const;
    TestHttpRequest lastReceived() const;

    // A port on 127.0.0.1 where nothing listens.
    static int UnusedPort();

private:
    void acceptConnections();
    void serve(int connection);
    bool readRequest(int connection, TestHttpRequest& request);
    // Blocks until the connection has data or the server stops; false when
    // it stops.
    bool waitForData(int connection) const;
    TestHttpReply answer(const TestHttpRequest& request);
    void reply(int connection, const TestHttpReply& reply);

    int listener_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::vector<std::thread> workers_;
    std::map<std::string, Route> routes_;
    std::vector<TestHttpRequest> received_;
};
