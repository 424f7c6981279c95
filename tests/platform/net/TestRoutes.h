#pragma once
#include <string>

#include "tests/platform/net/TestHttpServer.h"

// The paths every network test can count on:
//   /hello.txt        200 text/plain "hello"
//   /page             200 "text/html; charset=UTF-8", a small page
//   /doc.xml          200 without Content-Type, an XML document
//   /xml-as-text      200 text/plain, but an XML document
//   /latin1           200 "text/plain; charset=ISO-8859-1", "café" in Latin-1
//   /headers          200 with X-Single and two X-Twice fields
//   /echo             200 text/plain: the method, a line break, the body
//   /user-agent       200 text/plain: the User-Agent sent
//   /status/CODE      CODE with its reason ("Not Found", "Internal Server Error")
//   /redirect/N       302 to /redirect/N-1; /redirect/0 answers "arrived"
//   /loop             302 to itself
//   /silent           never answers
//   /cut              promises 1000 more bytes than it sends
//   /big              200 with kBigBodySize bytes of "x"
namespace test_routes {

inline constexpr std::size_t kBigBodySize = 256 * 1024;
inline constexpr const char* kDocumentXml =
    "<?xml version=\"1.0\"?>\n<doc><item>1</item><item>2</item></doc>";

void AddStandard(TestHttpServer& server);

}  // namespace test_routes
