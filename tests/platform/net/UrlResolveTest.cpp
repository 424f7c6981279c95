/*
 * Table-driven tests of URL resolution, parsing, and conversion between local paths and file URLs.
 * ExpectResolutions runs a list of base and reference pairs and names the pair that fails. The
 * resolution tables cover the standard's normal and abnormal examples against one base, and
 * browser-style lenient references. They also cover file, res and about bases, where std::nullopt
 * means the reference cannot be resolved.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/net/Url.h"
#include "platform/xml/dom/UrlFetcher.h"

namespace {

struct Resolution {
    const char* base;
    const char* reference;
    // std::nullopt when Resolve is expected to fail.
    std::optional<std::string> expected;
};

void ExpectResolutions(std::initializer_list<Resolution> cases)
{
    for (const Resolution& c : cases)
        EXPECT_EQ(Url::Resolve(c.base, c.reference), c.expected)
            << "base " << c.base << ", reference " << c.reference;
}

// The base has a path, a parameter and a query, so each reference shows which parts it replaces
// and which it keeps.
constexpr const char* kRfcBase = "http://a/b/c/d;p?q";

}  // namespace

TEST(UrlResolve, NormalExamplesOfTheStandard)
{
    // A reference replaces the base from its first component on: "?y" keeps the path and swaps the
    // query, and "#s" keeps everything and adds a fragment. An empty reference gives the base
    // itself, and dot segments are removed from merged paths.
    ExpectResolutions({
        {kRfcBase, "g:h", "g:h"},
        {kRfcBase, "g", "http://a/b/c/g"},
        {kRfcBase, "./g", "http://a/b/c/g"},
        {kRfcBase, "g/", "http://a/b/c/g/"},
        {kRfcBase, "/g", "http://a/g"},
        {kRfcBase, "//g", "http://g"},
        {kRfcBase, "?y", "http://a/b/c/d;p?y"},
        {kRfcBase, "g?y", "http://a/b/c/g?y"},
        {kRfcBase, "#s", "http://a/b/c/d;p?q#s"},
        {kRfcBase, "g#s", "http://a/b/c/g#s"},
        {kRfcBase, "g?y#s", "http://a/b/c/g?y#s"},
        {kRfcBase, ";x", "http://a/b/c/;x"},
        {kRfcBase, "g;x", "http://a/b/c/g;x"},
        {kRfcBase, "g;x?y#s", "http://a/b/c/g;x?y#s"},
        {kRfcBase, "", "http://a/b/c/d;p?q"},
        {kRfcBase, ".", "http://a/b/c/"},
        {kRfcBase, "./", "http://a/b/c/"},
        {kRfcBase, "..", "http://a/b/"},
        {kRfcBase, "../", "http://a/b/"},
        {kRfcBase, "../g", "http://a/b/g"},
        {kRfcBase, "../..", "http://a/"},
        {kRfcBase, "../../", "http://a/"},
        {kRfcBase, "../../g", "http://a/g"},
    });
}

TEST(UrlResolve, AbnormalExamplesOfTheStandard)
{
    // Too many ".." segments stop at the root instead of failing. Names that merely contain dots
    // are kept, and dot segments inside a query or fragment are left alone.
    ExpectResolutions({
        {kRfcBase, "../../../g", "http://a/g"},
        {kRfcBase, "../../../../g", "http://a/g"},
        {kRfcBase, "/./g", "http://a/g"},
        {kRfcBase, "/../g", "http://a/g"},
        {kRfcBase, "g.", "http://a/b/c/g."},
        {kRfcBase, ".g", "http://a/b/c/.g"},
        {kRfcBase, "g..", "http://a/b/c/g.."},
        {kRfcBase, "..g", "http://a/b/c/..g"},
        {kRfcBase, "./../g", "http://a/b/g"},
        {kRfcBase, "./g/.", "http://a/b/c/g/"},
        {kRfcBase, "g/./h", "http://a/b/c/g/h"},
        {kRfcBase, "g/../h", "http://a/b/c/h"},
        {kRfcBase, "g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {kRfcBase, "g;x=1/../y", "http://a/b/c/y"},
        {kRfcBase, "g?y/./x", "http://a/b/c/g?y/./x"},
        {kRfcBase, "g?y/../x", "http://a/b/c/g?y/../x"},
        {kRfcBase, "g#s/./x", "http://a/b/c/g#s/./x"},
        {kRfcBase, "g#s/../x", "http://a/b/c/g#s/../x"},
    });
}

TEST(UrlResolve, ReadsReferencesTheWayBrowsersDo)
{
    // Goes beyond the strict rules. A same-scheme "http:g" is taken as relative, surrounding
    // spaces are trimmed, and tabs and newlines inside are dropped. Backslashes count as slashes,
    // and the scheme is lowercased while the host keeps its case. A base with no path gets "/"
    // before the reference.
    ExpectResolutions({
        {kRfcBase, "http:g", "http://a/b/c/g"},
        {kRfcBase, "  g  ", "http://a/b/c/g"},
        {kRfcBase, "g\n/\th", "http://a/b/c/g/h"},
        {kRfcBase, "..\\g", "http://a/b/g"},
        {kRfcBase, "HTTP://Other/x", "http://Other/x"},
        {"https://host:8443/a/b?x", "//cdn/x.js", "https://cdn/x.js"},
        {"https://host:8443/a/b?x", "?y", "https://host:8443/a/b?y"},
        {"https://host:8443", "page.html", "https://host:8443/page.html"},
    });
}

TEST(UrlResolve, FileResourceAndAboutUrls)
{
    // "file:/tmp/a.html" gains an empty authority when resolved. res URLs resolve like paths and
    // keep their percent escapes. about:blank takes only fragments and absolute references. An
    // empty or unparseable base resolves only absolute references.
    ExpectResolutions({
        {"file:///home/user/forms/order.html", "style.css", "file:///home/user/forms/style.css"},
        {"file:///home/user/forms/order.html", "../shared/a.js", "file:///home/user/shared/a.js"},
        {"file:///home/user/forms/order.html", "/etc/x.xml", "file:///etc/x.xml"},
        {"file:///home/user/forms/order.html", "#top", "file:///home/user/forms/order.html#top"},
        {"file:/tmp/a.html", "b.html", "file:///tmp/b.html"},
        {"file:///home/user/forms/order.html", "http://example.org/x", "http://example.org/x"},
        {"res://formcore.dll/HTML/%23101", "%23102", "res://formcore.dll/HTML/%23102"},
        {"res://formcore.dll/HTML/%23101", "../XML/%23208?mode=1", "res://formcore.dll/XML/%23208?mode=1"},
        {"res:///opt/vq/libformcore.so/XML/%23208", "%23207", "res:///opt/vq/libformcore.so/XML/%23207"},
        {"about:blank", "#x", "about:blank#x"},
        {"about:blank", "http://a/", "http://a/"},
        {"about:blank", "page.html", std::nullopt},
        {"", "relative.html", std::nullopt},
        {"", "about:blank", "about:blank"},
        {"not a base", "relative.html", std::nullopt},
    });
}

TEST(UrlParse, TakesUrlsApartIntoTheirComponents)
{
    struct Case {
        const char* text;
        const char* scheme;
        std::optional<std::string> authority;
        const char* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    // A missing authority, query or fragment is std::nullopt, and an empty scheme marks a relative
    // reference. The scheme is lowercased, and the file URL without "//" still reports an empty
    // authority.
    const Case cases[] = {
        {"http://user@host:80/p/a?q=1#f", "http", "user@host:80", "/p/a", "q=1", "f"},
        {"about:blank", "about", std::nullopt, "blank", std::nullopt, std::nullopt},
        {"res://formcore.dll/XML/%23208?x", "res", "formcore.dll", "/XML/%23208", "x", std::nullopt},
        {"//host/x", "", "host", "/x", std::nullopt, std::nullopt},
        {"?only", "", std::nullopt, "", "only", std::nullopt},
        {"FILE:/tmp/x", "file", "", "/tmp/x", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Url url = Url::Parse(c.text);
        EXPECT_EQ(url.scheme(), c.scheme) << c.text;
        EXPECT_EQ(url.authority(), c.authority) << c.text;
        EXPECT_EQ(url.path(), c.path) << c.text;
        EXPECT_EQ(url.query(), c.query) << c.text;
        EXPECT_EQ(url.fragment(), c.fragment) << c.text;
    }
}

TEST(UrlFromLocalPath, EncodesWhatAUrlCannotHoldAndReadsBackToThePath)
{
    struct Case {
        const char* path;
        const char* url;
    };
    // Space, percent, "?" and "#" are percent-encoded, since a URL would otherwise read them as
    // separators or escapes; UTF-8 bytes pass unchanged. Each case is also read back, so encoding
    // and decoding must undo each other.
    const Case cases[] = {
        {"/tmp/a.html", "file:///tmp/a.html"},
        {"/tmp/a b.html", "file:///tmp/a%20b.html"},
        {"/tmp/50%.xml", "file:///tmp/50%25.xml"},
        {"/tmp/q?#.x", "file:///tmp/q%3F%23.x"},
        {"/tmp/\xC3\xBC"
         "ber.html",
         "file:///tmp/\xC3\xBC"
         "ber.html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Url::FromLocalPath(c.path), c.url);
        EXPECT_EQ(UrlFetcher::LocalPathOf(c.url), c.path);
    }
}
