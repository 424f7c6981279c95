/*
 * Runs single HTTP exchanges through CurlTransfer against a local TestHttpServer loaded with the
 * standard test routes, checking status, fields, body, redirects and failures. It also checks that
 * CurlEasyTransport delivers its answer before start returns. The fixture builds a fresh server
 * for each test. Its get helper builds a GET request, lets a test adjust the network settings
 * first and performs it synchronously, so every test reads a finished HttpResponse.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/net/CurlEasyTransport.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/InternetErrors.h"
#include "tests/platform/net/TestRoutes.h"
#include "tests/platform/net/UnacceptedListener.h"

namespace {

class HttpExchange : public ::testing::Test {
protected:
    HttpExchange() { test_routes::AddStandard(server_); }

    HttpResponse get(const std::string& url, const std::function<void(NetworkSettings&)>& adjust = {}) const
    {
        HttpRequest request;
        request.url = url;
        if (adjust) adjust(request.settings);
        return CurlTransfer(std::move(request)).perform();
    }

    TestHttpServer server_;
};

}  // namespace

TEST_F(HttpExchange, GetCollectsStatusHeadersAndBody)
{
    HttpResponse response = get(server_.url("/hello.txt"));
    ASSERT_TRUE(response.succeeded()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.statusText, "OK");
    EXPECT_EQ(response.body, "hello");
    // Header lookup ignores case, and url is the address the answer finally came from.
    EXPECT_EQ(response.headers.find("content-type"), "text/plain");
    EXPECT_EQ(response.url, server_.url("/hello.txt"));
}

TEST_F(HttpExchange, RepeatedFieldsJoinAndAllFieldsListInOrder)
{
    HttpResponse response = get(server_.url("/headers"));
    ASSERT_TRUE(response.succeeded()) << response.error;
    EXPECT_EQ(response.headers.find("X-Single"), "one");
    // A field sent twice is joined as "first, second" by find, while toText keeps each occurrence
    // on its own CRLF-ended line in arrival order.
    EXPECT_EQ(response.headers.find("x-twice"), "first, second");
    EXPECT_EQ(response.headers.find("X-Absent"), std::nullopt);
    EXPECT_NE(response.headers.toText().find("X-Twice: first\r\nX-Twice: second\r\n"), std::string::npos);
}

TEST_F(HttpExchange, UserAgentCarriesTheProductToken)
{
    EXPECT_NE(get(server_.url("/user-agent")).body.find("vqforms/1.00"), std::string::npos);
    HttpResponse renamed =
        get(server_.url("/user-agent"), [](NetworkSettings& s) { s.productToken = "vqforms/2.50"; });
    EXPECT_NE(renamed.body.find("vqforms/2.50"), std::string::npos);
    EXPECT_EQ(renamed.body.find("vqforms/1.00"), std::string::npos);
}

TEST_F(HttpExchange, PostSendsBodyAndFields)
{
    HttpRequest request;
    request.method = "POST";
    request.url = server_.url("/echo");
    request.body = "a=1&b=2";
    request.headers.add("X-Test", "yes");
    HttpResponse response = CurlTransfer(std::move(request)).perform();
    ASSERT_TRUE(response.succeeded()) << response.error;
    EXPECT_EQ(response.body, "POST\na=1&b=2");
    TestHttpRequest received = server_.lastReceived();
    EXPECT_EQ(received.headers.find("X-Test"), "yes");
    // The custom field arrives, and no Expect field is sent along with the body.
    EXPECT_EQ(received.headers.find("Expect"), std::nullopt);
}

TEST_F(HttpExchange, RedirectsAreFollowedToTheFinalUrl)
{
    HttpResponse response = get(server_.url("/redirect/3"));
    ASSERT_TRUE(response.succeeded()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "arrived");
    // /redirect/3 leads through /redirect/2 and /redirect/1 to /redirect/0, so the server sees
    // four requests and url names the last.
    EXPECT_EQ(response.url, server_.url("/redirect/0"));
    EXPECT_EQ(server_.received().size(), 4u);
}

TEST_F(HttpExchange, AnErrorStatusIsAnAnswerNotAFailure)
{
    for (int status : {404, 500}) {
        HttpResponse response = get(server_.url("/status/" + std::to_string(status)));
        // A 404 or 500 answer still counts as succeeded; only the status tells it apart.
        ASSERT_TRUE(response.succeeded()) << response.error;
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, "error page");
    }
}

TEST_F(HttpExchange, FailuresGiveACodeAndAMessageWithTheUrl)
{
    struct Case {
        const char* name;
        std::string url;
        std::function<void(NetworkSettings&)> adjust;
        HRESULT result;
        const char* message;
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/";
    // Each case pairs an HRESULT with a phrase its message must contain, and every message must
    // also contain "Cannot load '<url>'". With no adjusted limit, /loop stops after the default of
    // 10 redirects, and /redirect/3 fails once the limit is lowered to 2.
    const Case cases[] = {
        {"refused", refused, {}, INET_E_CANNOT_CONNECT, "127.0.0.1"},
        {"timeout", server_.url("/silent"), [](NetworkSettings& s) { s.totalTimeoutMilliseconds = 300; },
         INET_E_CONNECTION_TIMEOUT, "timed out"},
        {"cut short", server_.url("/cut"), {}, INET_E_DOWNLOAD_FAILURE, "bytes remaining"},
        {"too large", server_.url("/big"), [](NetworkSettings& s) { s.maxResponseBytes = 1024; },
         INET_E_DOWNLOAD_FAILURE, "larger than the limit of 1024 bytes"},
        {"redirect loop", server_.url("/loop"), {}, INET_E_REDIRECT_FAILED, "more than 10 redirects"},
        {"redirect limit", server_.url("/redirect/3"), [](NetworkSettings& s) { s.maxRedirects = 2; },
         INET_E_REDIRECT_FAILED, "more than 2 redirects"},
        {"file scheme", "file:///etc/hostname", {}, INET_E_UNKNOWN_PROTOCOL, "not supported"},
        {"malformed", "http://[::1", {}, INET_E_INVALID_URL, "http://[::1"},
    };
    for (const Case& c : cases) {
        HttpResponse response = get(c.url, c.adjust);
        EXPECT_EQ(response.result, c.result) << c.name << ": " << response.error;
        EXPECT_NE(response.error.find("Cannot load '" + c.url + "'"), std::string::npos)
            << c.name << ": " << response.error;
        EXPECT_NE(response.error.find(c.message), std::string::npos) << c.name << ": " << response.error;
    }
}

// The connect limit ends the wait long before the total limit would:
// libcurl's message says how long it waited ("… after 300 ms …").
TEST_F(HttpExchange, TheConnectLimitEndsAConnectionThatIsNeverAccepted)
{
    UnacceptedListener listener;
    HttpResponse response = get(listener.url(), [](NetworkSettings& s) {
        s.connectTimeoutMilliseconds = 300;
        s.totalTimeoutMilliseconds = 5000;
    });
    EXPECT_EQ(response.result, INET_E_CONNECTION_TIMEOUT) << response.error;
    // MillisecondsWaited reads the wait back out of the error text; staying under 5000 shows that
    // the 300 ms connect limit, not the total limit, ended it.
    EXPECT_LT(UnacceptedListener::MillisecondsWaited(response.error), 5000) << response.error;
}

TEST_F(HttpExchange, TextOfTheBodyFollowsItsCharset)
{
    // text() converts the body by the charset its Content-Type declares; "hello" reads the same
    // either way.
    EXPECT_EQ(get(server_.url("/latin1")).text(), "caf\xC3\xA9");
    EXPECT_EQ(get(server_.url("/hello.txt")).text(), "hello");
}

TEST_F(HttpExchange, TheSynchronousTransportCompletesBeforeStartReturns)
{
    CurlEasyTransport transport;
    HttpRequest request;
    request.url = server_.url("/hello.txt");
    std::string body;
    // The callback captures body by reference; the check right after start shows it has already
    // run by the time start returns.
    transport.start(std::move(request), [&](HttpResponse response) { body = response.body; });
    EXPECT_EQ(body, "hello");
}
