/*
 * Tests UrlLoader as the fixture's networking provides it: how a URL and an optional base resolve
 * to local files, module resources, about:blank or HTTP, which content type and charset result,
 * and which code and message each kind of failure yields, with the same message left in the error
 * info. Further tests cover the timeout and size limits and the product token in NetworkSettings,
 * the rule that http and https pages may not read local files, and asynchronous loads that
 * complete only when the event loop settles, that cancel cleanly, and that are dropped when their
 * networking object is destroyed.
 */
#include <optional>

#include "platform/com/ErrorInfo.h"
#include "platform/net/InternetErrors.h"
#include "platform/net/Url.h"
#include "platform/os/ModuleResources.h"
#include "tests/host/net/HostNetFixture.h"
#include "tests/platform/net/UnacceptedListener.h"

namespace {

// Each size below subtracts 1 to leave out the literal's closing NUL; the CSS text is 16
// characters, so sizeof gives 17 and the resource holds 16.
const unsigned char kResourcePage[] = "<html>from a resource</html>";
const unsigned char kResourceXml[] = "<?xml version='1.0'?><r/>";
const unsigned char kResourceCss[] = "p { color: red }";

// The test program's own resources, as a component library has them.
const module_resources::Resource kResources[] = {
    {"HTML", 101, kResourcePage, sizeof kResourcePage - 1},
    {"XML", 208, kResourceXml, sizeof kResourceXml - 1},
    {"CSS", 5, kResourceCss, sizeof kResourceCss - 1},
};

// The comma expression registers the resources during static initialisation and yields true; the
// address of kResources identifies the module, and ModulePathOf takes it later to give the full
// path.
const bool kResourcesRegistered =
    (module_resources::RegisterModule("nettest.dll", kResources, std::size(kResources), &kResources), true);

using UrlLoading = HostNetFixture;

// The arrays end in NUL, so the conversion to std::string stops exactly at the resource text.
std::string Text(const unsigned char* bytes)
{
    return reinterpret_cast<const char*>(bytes);
}

}  // namespace

TEST_F(UrlLoading, LocalFilesByPathFileUrlAndRelativeReference)
{
    std::string path = writeFile("page.html", "<p>local</p>");
    std::string fileUrl = Url::FromLocalPath(path);
    struct Case {
        std::string url;
        std::string base;
        std::string finalUrl;
    };
    // A plain path, a file URL, and relative references resolved against a file URL or a plain
    // path all reach the same file; dot segments collapse, while a fragment or query stays on the
    // final URL.
    const Case cases[] = {
        {path, "", fileUrl},
        {fileUrl, "", fileUrl},
        {"page.html", Url::FromLocalPath(folder_ + "/other.html"), fileUrl},
        {"page.html", folder_ + "/other.html", fileUrl},
        {"./sub/../page.html#section", Url::FromLocalPath(folder_ + "/x.html"), fileUrl + "#section"},
        {"page.html?ignored=1", Url::FromLocalPath(folder_ + "/x.html"), fileUrl + "?ignored=1"},
    };
    for (const Case& c : cases) {
        LoadedResource loaded = loader().load(c.url, c.base);
        ASSERT_TRUE(loaded.succeeded()) << c.url << ": " << loaded.error;
        EXPECT_EQ(loaded.url, c.finalUrl);
        EXPECT_EQ(loaded.bytes, "<p>local</p>");
        EXPECT_EQ(loaded.contentType, "text/html");
    }
}

TEST_F(UrlLoading, ContentTypeOfFilesFollowsExtensionThenContent)
{
    struct Case {
        const char* name;
        const char* content;
        const char* type;
    };
    // Most types follow the extension; for .txt and .bin files an XML declaration in the content
    // gives text/xml instead, while a .xhtml file with one keeps its own type.
    const Case cases[] = {
        {"a.html", "<p/>", "text/html"},
        {"a.htm", "<p/>", "text/html"},
        {"a.xhtml", "<html/>", "application/xhtml+xml"},
        {"a.xml", "<a/>", "text/xml"},
        {"a.css", "p{}", "text/css"},
        {"a.js", "var a;", "application/javascript"},
        {"a.png", "\x89PNG", "image/png"},
        {"a.gif", "GIF89a", "image/gif"},
        {"a.jpg", "\xFF\xD8", "image/jpeg"},
        {"a.txt", "text", "text/plain"},
        {"a.bin", "data", "application/octet-stream"},
        {"declared.txt", "<?xml version='1.0'?><a/>", "text/xml"},
        {"declared.xhtml", "<?xml version='1.0'?><html/>", "application/xhtml+xml"},
        {"declared.bin", "<?xml version='1.0'?><a/>", "text/xml"},
    };
    for (const Case& c : cases) {
        LoadedResource loaded = loader().load(writeFile(c.name, c.content));
        ASSERT_TRUE(loaded.succeeded()) << c.name << ": " << loaded.error;
        EXPECT_EQ(loaded.contentType, c.type) << c.name;
    }
}

TEST_F(UrlLoading, ResourcesByPlainNameOrFullPathKeepTheirQuery)
{
    // Asserting the flag also keeps its static initialiser, and so the registration, in the
    // program.
    ASSERT_TRUE(kResourcesRegistered);
    const std::string fullPath = module_resources::ModulePathOf(&kResources);
    struct Case {
        std::string url;
        std::string bytes;
        const char* type;
    };
    // %23 is the encoded '#', so %23101 names resource 101; the type segment may be left out, a
    // query stays on the returned URL, and the module may be named by its full path.
    const Case cases[] = {
        {"res://nettest.dll/HTML/%23101", Text(kResourcePage), "text/html"},
        {"res://nettest.dll/%23101", Text(kResourcePage), "text/html"},
        {"res://nettest.dll/XML/%23208?mode=1", Text(kResourceXml), "text/xml"},
        {"res://" + fullPath + "/CSS/%235", Text(kResourceCss), "text/css"},
    };
    for (const Case& c : cases) {
        LoadedResource loaded = loader().load(c.url);
        ASSERT_TRUE(loaded.succeeded()) << c.url << ": " << loaded.error;
        EXPECT_EQ(loaded.url, c.url);
        EXPECT_EQ(loaded.bytes, c.bytes) << c.url;
        EXPECT_EQ(loaded.contentType, c.type) << c.url;
    }
    // A relative reference replaces the last segment of a res: base: %23208 against HTML... wait,
    // against XML/%23101 becomes XML/%23208.
    LoadedResource relative = loader().load("%23208", "res://nettest.dll/XML/%23101");
    EXPECT_EQ(relative.bytes, Text(kResourceXml));
}

TEST_F(UrlLoading, AboutBlankIsAnEmptyHtmlDocument)
{
    LoadedResource blank = loader().load("about:blank");
    ASSERT_TRUE(blank.succeeded()) << blank.error;
    EXPECT_EQ(blank.bytes, "");
    EXPECT_EQ(blank.contentType, "text/html");
}

// The charset comes only from what the server declares; /redirect/2 is followed until it ends at
// /redirect/0, which is then the final URL.
TEST_F(UrlLoading, HttpDocumentsWithTypeCharsetAndFinalUrl)
{
    struct Case {
        std::string url;
        std::string finalUrl;
        const char* type;
        const char* charset;
    };
    const Case cases[] = {
        {server_.url("/page"), server_.url("/page"), "text/html", "utf-8"},
        {server_.url("/doc.xml"), server_.url("/doc.xml"), "text/xml", ""},
        {server_.url("/xml-as-text"), server_.url("/xml-as-text"), "text/xml", ""},
        {server_.url("/redirect/2"), server_.url("/redirect/0"), "text/plain", ""},
    };
    for (const Case& c : cases) {
        LoadedResource loaded = loader().load(c.url);
        ASSERT_TRUE(loaded.succeeded()) << c.url << ": " << loaded.error;
        EXPECT_EQ(loaded.url, c.finalUrl);
        EXPECT_EQ(loaded.contentType, c.type) << c.url;
        EXPECT_EQ(loaded.charset, c.charset) << c.url;
    }
    // page resolves against /doc.xml to the server's /page.
    EXPECT_EQ(loader().load("page", server_.url("/doc.xml")).bytes, "<html><body>page</body></html>");
}

TEST_F(UrlLoading, FailuresGiveACodeAndAMessage)
{
    struct Case {
        std::string url;
        std::string base;
        HRESULT result;
        const char* message;
    };
    // A URL on a port with no listener, for the refused connection case.
    const std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/";
    const Case cases[] = {
        {folder_ + "/missing.html", "", INET_E_OBJECT_NOT_FOUND, "Cannot open file"},
        {"relative.html", "", INET_E_INVALID_URL, "needs the URL of its page"},
        {"page.html", "about:blank", INET_E_INVALID_URL, "does not resolve against 'about:blank'"},
        {"ftp://127.0.0.1/x", "", INET_E_UNKNOWN_PROTOCOL, "the ftp: scheme is not supported"},
        {"about:config", "", INET_E_RESOURCE_NOT_FOUND, "no such about: page"},
        {"res://nettest.dll/HTML/%23999", "", INET_E_OBJECT_NOT_FOUND, "Resource not found"},
        {"res://nowhere.dll/HTML/%23101", "", INET_E_OBJECT_NOT_FOUND, "Resource not found"},
        {server_.url("/status/404"), "", INET_E_OBJECT_NOT_FOUND, "HTTP 404 Not Found"},
        {server_.url("/status/500"), "", INET_E_DOWNLOAD_FAILURE, "HTTP 500 Internal Server Error"},
        {refused, "", INET_E_CANNOT_CONNECT, "Couldn't connect"},
        {server_.url("/loop"), "", INET_E_REDIRECT_FAILED, "redirects"},
        {server_.url("/cut"), "", INET_E_DOWNLOAD_FAILURE, "bytes remaining"},
    };
    for (const Case& c : cases) {
        // Clearing first means Take returns only what this load left, which must equal the loaded
        // error text.
        error_info::Clear();
        LoadedResource loaded = loader().load(c.url, c.base);
        EXPECT_EQ(loaded.result, c.result) << c.url << ": " << loaded.error;
        EXPECT_NE(loaded.error.find(c.message), std::string::npos) << c.url << ": " << loaded.error;
        EXPECT_EQ(error_info::Take(), loaded.error);
        EXPECT_TRUE(loaded.bytes.empty()) << c.url;
    }
}

TEST_F(UrlLoading, LimitsEndSilentUnacceptedAndOversizedDownloads)
{
    // Replaces the connect timeout, the total timeout and the response size cap; each later load
    // uses the new settings.
    auto limitedTo = [this](std::int64_t connect, std::int64_t total, std::size_t bytes) {
        NetworkSettings settings = loader().settings();
        settings.connectTimeoutMilliseconds = connect;
        settings.totalTimeoutMilliseconds = total;
        settings.maxResponseBytes = bytes;
        loader().setSettings(settings);
    };
    // A 300 ms total limit ends the wait on /silent, and a 1024-byte cap fails /big with a
    // download failure.
    limitedTo(60'000, 300, 1024);
    LoadedResource silent = loader().load(server_.url("/silent"));
    EXPECT_EQ(silent.result, INET_E_CONNECTION_TIMEOUT) << silent.error;
    EXPECT_NE(silent.error.find("Operation timed out"), std::string::npos) << silent.error;
    LoadedResource big = loader().load(server_.url("/big"));
    EXPECT_EQ(big.result, INET_E_DOWNLOAD_FAILURE) << big.error;
    EXPECT_NE(big.error.find("larger than the limit of 1024 bytes"), std::string::npos) << big.error;
    // Now the total limit is 5000 ms but connecting may take only 300 ms; a listener that never
    // accepts must time out in under 5000 ms, showing the connect limit ended the wait.
    limitedTo(300, 5000, 1024);
    UnacceptedListener listener;
    LoadedResource unaccepted = loader().load(listener.url());
    EXPECT_EQ(unaccepted.result, INET_E_CONNECTION_TIMEOUT) << unaccepted.error;
    EXPECT_LT(UnacceptedListener::MillisecondsWaited(unaccepted.error), 5000) << unaccepted.error;
}

TEST_F(UrlLoading, TheUserAgentCarriesTheConfiguredToken)
{
    // /user-agent echoes the request's agent header, so the default token and, after the change,
    // the new one must appear in the body.
    EXPECT_NE(loader().load(server_.url("/user-agent")).bytes.find("vqforms/1.00"), std::string::npos);
    NetworkSettings settings = loader().settings();
    settings.productToken = "vqforms/9.99";
    loader().setSettings(settings);
    EXPECT_NE(loader().load(server_.url("/user-agent")).bytes.find("vqforms/9.99"), std::string::npos);
}

TEST_F(UrlLoading, AnHttpPageMayNotReadLocalFiles)
{
    std::string path = writeFile("secret.txt", "secret");
    const std::string httpPage = server_.url("/page");
    // A file URL with an http or https page as its base is refused with E_ACCESSDENIED and no
    // bytes.
    LoadedResource denied = loader().load(Url::FromLocalPath(path), httpPage);
    EXPECT_EQ(denied.result, E_ACCESSDENIED);
    EXPECT_NE(denied.error.find("Access denied"), std::string::npos) << denied.error;
    EXPECT_TRUE(denied.bytes.empty());
    LoadedResource fromHttps = loader().load(Url::FromLocalPath(path), "https://127.0.0.1/page");
    EXPECT_EQ(fromHttps.result, E_ACCESSDENIED);
    // A path on an http page names a path on its server.
    EXPECT_EQ(loader().load(path, httpPage).url, server_.url(path));
    // res: resources stay readable from an http page.
    EXPECT_TRUE(loader().load("res://nettest.dll/HTML/%23101", httpPage).succeeded());
}

TEST_F(UrlLoading, ALocalPageMayReadLocalFilesAndTheNetwork)
{
    std::string path = writeFile("data.txt", "data");
    const std::string localPage = Url::FromLocalPath(folder_ + "/page.html");
    // A file page may read a sibling file by relative name and may also reach the server.
    EXPECT_EQ(loader().load("data.txt", localPage).bytes, "data");
    EXPECT_EQ(loader().load(server_.url("/hello.txt"), localPage).bytes, "hello");
}

TEST_F(UrlLoading, AsynchronousLoadsCompleteInsideTheLoop)
{
    std::string path = writeFile("async.txt", "async");
    std::vector<LoadedResource> done;
    auto keep = [&](LoadedResource loaded) { done.push_back(std::move(loaded)); };
    // Each loadAsync returns a handle for pending and cancel; no callback runs before the loop
    // settles.
    auto fromHttp = loader().loadAsync(server_.url("/hello.txt"), "", keep);
    auto fromFile = loader().loadAsync(path, "", keep);
    auto failing = loader().loadAsync(server_.url("/status/404"), "", keep);
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(loader().pending(fromHttp) && loader().pending(fromFile) && loader().pending(failing));
    loop_.settle();
    ASSERT_EQ(done.size(), 3u);
    std::map<std::string, LoadedResource> byUrl;
    // Results are keyed by URL because the order of these three completions is not part of what is
    // checked.
    for (LoadedResource& loaded : done) byUrl[loaded.url] = loaded;
    EXPECT_EQ(byUrl[server_.url("/hello.txt")].bytes, "hello");
    EXPECT_EQ(byUrl[Url::FromLocalPath(path)].bytes, "async");
    EXPECT_EQ(byUrl[server_.url("/status/404")].result, INET_E_OBJECT_NOT_FOUND);
    EXPECT_FALSE(loader().pending(fromHttp));
}

TEST_F(UrlLoading, AsynchronousRefusalsAndFailuresArriveThroughTheLoopToo)
{
    std::string path = writeFile("secret.txt", "secret");
    std::vector<HRESULT> results;
    auto keep = [&](LoadedResource loaded) { results.push_back(loaded.result); };
    loader().loadAsync(Url::FromLocalPath(path), server_.url("/page"), keep);
    loader().loadAsync("relative.html", "", keep);
    loader().loadAsync("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/", "", keep);
    EXPECT_TRUE(results.empty());
    loop_.settle();
    // Refusals and failures found before any transfer also wait for the loop, and they arrive here
    // in the order the loads were made.
    EXPECT_EQ(results, (std::vector<HRESULT>{E_ACCESSDENIED, INET_E_INVALID_URL, INET_E_CANNOT_CONNECT}));
}

TEST_F(UrlLoading, CancelledLoadsNeverComplete)
{
    std::string path = writeFile("a.txt", "a");
    int completions = 0;
    auto count = [&](LoadedResource) { ++completions; };
    auto fromHttp = loader().loadAsync(server_.url("/silent"), "", count);
    auto fromFile = loader().loadAsync(path, "", count);
    // Cancelling both before the loop runs means neither callback ever fires, and the handle is no
    // longer pending.
    loader().cancel(fromHttp);
    loader().cancel(fromFile);
    loop_.settle();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(loader().pending(fromHttp));
}

TEST_F(UrlLoading, ANetworkingThatGoesDropsItsLoadsUnanswered)
{
    int completions = 0;
    {
        // This networking object is destroyed before the loop settles, so the HTTP and file loads
        // it started never call back.
        HostNetworking networking(loop_);
        networking.loader().loadAsync(server_.url("/silent"), "", [&](LoadedResource) { ++completions; });
        networking.loader().loadAsync(writeFile("b.txt", "b"), "", [&](LoadedResource) { ++completions; });
    }
    loop_.settle();
    EXPECT_EQ(completions, 0);
}
