#include "tests/platform/net/TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

int ListeningSocket(int& port)
{
    int socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socketFd < 0 || ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the test server cannot bind 127.0.0.1");
    port = ntohs(address.sin_port);
    return socketFd;
}

// Loops because send may write only part of the buffer. MSG_NOSIGNAL keeps a peer that has gone
// away from raising SIGPIPE. A failed or zero-byte send gives up and leaves the rest unsent.
void SendAll(int connection, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::size_t ContentLengthOf(const HttpHeaders& headers)
{
    // A request without the header counts as having an empty body.
    return static_cast<std::size_t>(std::stoul(headers.find("Content-Length").value_or("0")));
}

// The method is the text before the first space and the target the text between the first and
// second spaces, so "GET /a?b HTTP/1.1" gives "GET" and "/a?b". Each later line goes to the header
// list.
void ParseHead(std::string_view head, TestHttpRequest& request)
{
    std::size_t lineEnd = head.find("\r\n");
    std::string_view requestLine = head.substr(0, lineEnd);
    std::size_t firstSpace = requestLine.find(' ');
    std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // Each pass skips the CRLF just found and hands the next line to addLine. The caller cut the
    // head before "\r\n\r\n", so the last line has no CRLF after it: find returns npos, substr
    // takes the rest, and the loop ends.
    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        request.headers.addLine(head.substr(0, lineEnd));
    }
}

// The reply used when no route matches the path.
TestHttpReply NotFound()
{
    TestHttpReply reply;
    reply.status = 404;
    reply.reason = "Not Found";
    reply.body = "no such path";
    return reply;
}

}  // namespace

TestHttpServer::TestHttpServer()
{
    listener_ = ListeningSocket(port_);
    // Allows a backlog of 16 pending connections. The stop pipe must exist before the acceptor
    // thread starts, because that thread polls its read end at once.
    if (::listen(listener_, 16) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("the test server cannot listen");
    acceptor_ = std::thread([this] { acceptConnections(); });
}

TestHttpServer::~TestHttpServer()
{
    ::write(stopPipe_[1], "x", 1);
    // The byte written to the stop pipe is never read, so from now on every poll on stopPipe_[0]
    // returns at once: the acceptor returns, and each worker blocked in waitForData gives up. The
    // acceptor is joined first so that no worker can be added to workers_ after they are taken.
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard guard(lock_);
        // The workers are swapped out under the lock and joined outside it. Workers take lock_
        // themselves, so joining while holding it could wait forever.
        workers.swap(workers_);
    }
    for (std::thread& worker : workers) worker.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

// Replaces any earlier route for the same path. The lock is needed because worker threads read
// routes_ in answer().
void TestHttpServer::route(std::string path, Route answer)
{
    std::lock_guard guard(lock_);
    routes_[std::move(path)] = std::move(answer);
}

std::string TestHttpServer::url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<TestHttpRequest> TestHttpServer::received() const
{
    // Returns a copy, so a test can look at the requests while workers keep appending.
    std::lock_guard guard(lock_);
    return received_;
}

TestHttpRequest TestHttpServer::lastReceived() const
{
    std::lock_guard guard(lock_);
    // Gives an empty TestHttpRequest when nothing has arrived yet.
    return received_.empty() ? TestHttpRequest{} : received_.back();
}

// Binds a free port, reads it, and closes the socket without ever listening. Connecting to that
// port is refused for as long as nothing else takes it.
int TestHttpServer::UnusedPort()
{
    int port = 0;
    ::close(ListeningSocket(port));
    return port;
}

void TestHttpServer::acceptConnections()
{
    for (;;) {
        pollfd watched[] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        ::poll(watched, 2, -1);
        // The stop pipe is checked before the listener, so stopping wins even when a connection is
        // waiting.
        if (watched[1].revents) return;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept, such as a client that reset before being taken, is skipped instead of
        // ending the loop.
        if (connection < 0) continue;
        std::lock_guard guard(lock_);
        // The worker closes the socket after serve returns. Threads are kept in workers_ so the
        // destructor can join them.
        workers_.emplace_back([this, connection] {
            serve(connection);
            ::close(connection);
        });
    }
}

void TestHttpServer::serve(int connection)
{
    TestHttpRequest request;
    // Records the request before answering, so a test sees it even when the route never replies.
    if (!readRequest(connection, request)) return;
    {
        std::lock_guard guard(lock_);
        received_.push_back(request);
    }
    TestHttpReply answered = answer(request);
    if (answered.delivery == TestHttpReply::Delivery::NeverAnswer) {
        // Silent until the client closes or the server stops.
        char ignored[256];
        // A NeverAnswer reply keeps reading and discarding until the peer closes (recv returns 0),
        // recv fails, or the stop pipe fires.
        while (waitForData(connection) && ::recv(connection, ignored, sizeof ignored, 0) > 0) {
        }
        return;
    }
    reply(connection, answered);
}

// Gathers bytes until the head's "\r\n\r\n" has arrived, then until headEnd + 4 + Content-Length
// bytes are held. For example, with headEnd 36 and Content-Length 5, it reads until 45 bytes are
// held. Returns false if the stop pipe fires or the peer closes or fails first.
bool TestHttpServer::readRequest(int connection, TestHttpRequest& request)
{
    std::string bytes;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    while (headEnd == std::string::npos || bytes.size() < headEnd + 4 + wanted) {
        if (!waitForData(connection)) return false;
        ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0) return false;
        bytes.append(buffer, static_cast<std::size_t>(count));
        // The head is parsed only once, on the read where the blank line first appears. Later
        // reads only add body bytes.
        if (headEnd != std::string::npos || (headEnd = bytes.find("\r\n\r\n")) == std::string::npos) continue;
        ParseHead(std::string_view(bytes).substr(0, headEnd), request);
        wanted = ContentLengthOf(request.headers);
    }
    // Bytes beyond Content-Length are dropped.
    request.body = bytes.substr(headEnd + 4, wanted);
    return true;
}

bool TestHttpServer::waitForData(int connection) const
{
    pollfd watched[] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    ::poll(watched, 2, -1);
    // Stop is reported even when the connection also has data, so a stopped server reads nothing
    // more.
    return watched[1].revents == 0;
}

TestHttpReply TestHttpServer::answer(const TestHttpRequest& request)
{
    // The query is cut off before matching, so "/status/404?x" is matched as "/status/404".
    std::string path = request.target.substr(0, request.target.find('?'));
    Route route;
    {
        std::lock_guard guard(lock_);
        std::size_t matched = 0;
        for (const auto& [pattern, answer] : routes_) {
            // A pattern matches its own path exactly or, if it ends in "/", any path that starts
            // with it. Of several matches the longest pattern wins: with both "/a/" and "/a/b"
            // routed, "/a/b" goes to the second.
            bool matches = pattern == path || (pattern.ends_with('/') && path.starts_with(pattern));
            if (matches && pattern.size() > matched) {
                route = answer;
                matched = pattern.size();
            }
        }
    }
    // The Route was copied out above, so it runs after the lock is released. A route that calls
    // back into the server therefore does not block on lock_.
    return route ? route(request) : NotFound();
}

void TestHttpServer::reply(int connection, const TestHttpReply& answered)
{
    bool cutShort = answered.delivery == TestHttpReply::Delivery::CutShort;
    std::string head = "HTTP/1.1 " + std::to_string(answered.status) + " " + answered.reason + "\r\n";
    for (const auto& [name, value] : answered.headers) head += name + ": " + value + "\r\n";
    // A CutShort reply claims 1000 bytes more than it has: a 9-byte body is announced as 1009. The
    // client then sees the connection close before the body is complete.
    head += "Content-Length: " + std::to_string(answered.body.size() + (cutShort ? 1000 : 0)) + "\r\n";
    // Connection: close tells the client this socket carries one reply only, which matches the
    // worker closing it after serve.
    head += "Connection: close\r\n\r\n";
    SendAll(connection, head);
    SendAll(connection, answered.body);
}
