#include <gtest/gtest.h>

#include "host/testrunner/EchoServer.h"
#include "platform/net/CurlTransfer.h"

namespace {

// A submission to the echo service reaches the stand-in server through the
// substitute address; the answer shows what was sent, as text, and keeps
// the address asked for.
TEST(EchoServer, AnswersASubmissionToTheEchoServiceWithWhatWasSent)
{
    EchoServer server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    HttpRequest request;
    request.method = "POST";
    request.url = "http://xformstest.org/cgi-bin/echo.sh?x=1";
    request.headers.add("Content-Type", "application/xml");
    request.headers.add("MyHeader", "one two");
    request.body = "<car><make>Acura &amp; co</make></car>";
    request.settings.substitutes = server.standIns();
    const HttpResponse response = CurlTransfer(request).perform();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.url, request.url);
    for (const char* shown :
         {"<title>Results from echo.sh</title>", "REQUEST_METHOD=POST\n", "QUERY_STRING=x=1\n",
          "CONTENT_TYPE=application/xml\n", "HTTP_MYHEADER=one two\n",
          "&lt;car&gt;&lt;make&gt;Acura &amp;amp; co&lt;/make&gt;&lt;/car&gt;"})
        EXPECT_NE(response.body.find(shown), std::string::npos) << shown << "\n" << response.body;
}

// Other addresses are not touched by the substitutes.
TEST(EchoServer, StandsInOnlyForTheEchoService)
{
    EchoServer server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    NetworkSettings settings;
    settings.substitutes = server.standIns();
    EXPECT_EQ(settings.addressOf("https://xformstest.org/cgi-bin/echo.sh"),
              server.address("/cgi-bin/echo.sh"));
    EXPECT_EQ(settings.addressOf("http://www.xformstest.org/cgi-bin/echo.sh?a=b"),
              server.address("/cgi-bin/echo.sh?a=b"));
    EXPECT_EQ(settings.addressOf("http://example.org/cgi-bin/echo.sh"), "http://example.org/cgi-bin/echo.sh");
}

}  // namespace
