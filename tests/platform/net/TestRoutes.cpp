/*
 * Registers the routes the header lists on a TestHttpServer. Small helpers build 200 replies with
 * an optional Content-Type and 302 redirects. The status and redirect routes read a number from
 * the part of the target after their prefix. Most routes ignore the request; /echo and /user-agent
 * copy parts of it into the body.
 */
#include "tests/platform/net/TestRoutes.h"

namespace {

TestHttpReply Ok(std::string contentType, std::string body)
{
    TestHttpReply reply;
    // An empty content type leaves the header out entirely, which /doc.xml relies on to send no
    // Content-Type.
    if (!contentType.empty()) reply.headers.emplace_back("Content-Type", std::move(contentType));
    reply.body = std::move(body);
    return reply;
}

TestHttpReply RedirectTo(std::string location)
{
    TestHttpReply reply;
    reply.status = 302;
    reply.reason = "Found";
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

std::string ReasonOf(int status)
{
    switch (status) {
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            // Other codes get a generic reason, so 418 gives "Status 418".
            return "Status " + std::to_string(status);
    }
}

TestHttpReply StatusReply(const TestHttpRequest& request)
{
    TestHttpReply reply = Ok("text/plain", "error page");
    // The code is the number after "/status/": "/status/500" answers 500 "Internal Server Error"
    // with the body "error page". stoi reads only the leading digits, so a query after them is
    // ignored.
    reply.status = std::stoi(request.target.substr(std::string("/status/").size()));
    reply.reason = ReasonOf(reply.status);
    return reply;
}

TestHttpReply RedirectChain(const TestHttpRequest& request)
{
    // "/redirect/2" answers 302 to "/redirect/1", which answers 302 to "/redirect/0", which
    // answers "arrived": N hops in all.
    int left = std::stoi(request.target.substr(std::string("/redirect/").size()));
    if (left == 0) return Ok("text/plain", "arrived");
    return RedirectTo("/redirect/" + std::to_string(left - 1));
}

TestHttpReply WithDelivery(TestHttpReply reply, TestHttpReply::Delivery delivery)
{
    reply.delivery = delivery;
    return reply;
}

TestHttpReply HeaderFields()
{
    TestHttpReply reply = Ok("text/plain", "fields");
    reply.headers.emplace_back("X-Single", "one");
    reply.headers.emplace_back("X-Twice", "first");
    // Two fields share one name, so tests can check how repeated header fields are kept or joined.
    reply.headers.emplace_back("X-Twice", "second");
    return reply;
}

}  // namespace

void test_routes::AddStandard(TestHttpServer& server)
{
    using Request = const TestHttpRequest&;
    using Delivery = TestHttpReply::Delivery;
    server.route("/hello.txt", [](Request) { return Ok("text/plain", "hello"); });
    server.route("/page",
                 [](Request) { return Ok("text/html; charset=UTF-8", "<html><body>page</body></html>"); });
    server.route("/doc.xml", [](Request) { return Ok("", kDocumentXml); });
    server.route("/xml-as-text", [](Request) { return Ok("text/plain", kDocumentXml); });
    // \xE9 is one Latin-1 byte, so the body is four bytes and not valid UTF-8.
    server.route("/latin1", [](Request) { return Ok("text/plain; charset=ISO-8859-1", "caf\xE9"); });
    server.route("/headers", [](Request) { return HeaderFields(); });
    server.route("/echo",
                 [](Request request) { return Ok("text/plain", request.method + "\n" + request.body); });
    server.route("/user-agent", [](Request request) {
        return Ok("text/plain", request.headers.find("User-Agent").value_or(""));
    });
    // The trailing slash makes each of these a prefix route that covers every number after it.
    server.route("/status/", &StatusReply);
    server.route("/redirect/", &RedirectChain);
    server.route("/loop", [](Request) { return RedirectTo("/loop"); });
    // The status and body are never sent; serve only reads until the client or the server gives
    // up.
    server.route("/silent", [](Request) { return WithDelivery({}, Delivery::NeverAnswer); });
    server.route("/cut",
                 [](Request) { return WithDelivery(Ok("text/plain", "only this"), Delivery::CutShort); });
    server.route("/big", [](Request) { return Ok("text/plain", std::string(kBigBodySize, 'x')); });
}
