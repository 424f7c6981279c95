/*
 * Tests MIME filters registered through the internet session that components reach: a filter
 * registered for a content type sits between the download and the loader, and CTestFilterFactory's
 * filters record each call into the shared FilterLog. Each test registers one or more factories,
 * loads a local XML file or an HTTP document, then compares the logged calls, the bytes and the
 * content type the loader returned. A filter that fails in any way leaves the document as it was
 * downloaded and produces exactly one error line; the fixture unregisters every factory it
 * registered when the test ends.
 */
#include <algorithm>
#include <optional>

#include "host/net/CInternetSession.h"
#include "platform/net/InternetSession.h"
#include "platform/net/Url.h"
#include "tests/host/net/CTestFilterFactory.h"
#include "tests/host/net/HostNetFixture.h"

namespace {

// The document every local load uses; it is 42 characters long, and that length appears in the
// expected ReportData line and in the size checks.
constexpr const char* kDocument = "<?xml version=\"1.0\"?><form><field/></form>";

// Registers test filters through the session a component reaches, and
// unregisters them when the test ends.
class MimeFilterChain : public HostNetFixture {
protected:
    // A first argument of 0 reaches the process's session, the same object
    // CInternetSession::ForProcess returns, as the last test shows.
    MimeFilterChain() { EXPECT_EQ(CoInternetGetSession(0, session_.put(), 0), S_OK); }

    // The session belongs to the whole process, so each factory is unregistered here or it would
    // keep filtering the documents of later tests.
    ~MimeFilterChain() override
    {
        for (auto& [factory, type] : registered_) session_->UnregisterMimeFilter(factory.get(), BStr(type));
    }

    // The factory shares log_ with the test, and failing makes it produce no filter; the pair is
    // remembered for teardown, and the factory is returned so a test can unregister it early.
    ComPtr<IClassFactory> registerFilter(FilterBehaviour behaviour, const std::string& type = "text/xml",
                                         bool failing = false)
    {
        ComPtr<IClassFactory> factory(MakeObject<CTestFilterFactory>(behaviour, log_, failing));
        EXPECT_EQ(session_->RegisterMimeFilter(factory.get(), CTestFilterFactory::clsid, BStr(type)), S_OK);
        registered_.emplace_back(factory, type);
        return factory;
    }

    // Writes the content to form.xml in the temporary folder, remembers its file URL for
    // expectedCalls and the error checks, and loads it synchronously.
    LoadedResource loadDocument(const std::string& content = kDocument)
    {
        documentUrl_ = Url::FromLocalPath(writeFile("form.xml", content));
        return loader().load(documentUrl_);
    }

    // Builds the sequence every filter hears: Start with the document URL, a progress report
    // naming the type, and a data report of the whole size as both done and total, then the test's
    // own calls, then Terminate. For the 42-byte document the third line reads ReportData 13
    // 42/42.
    std::vector<std::string> expectedCalls(std::initializer_list<std::string> middle, std::size_t size) const
    {
        std::vector<std::string> calls{"Start " + documentUrl_ + " bindInfo=null flags=0 reserved=0",
                                       "ReportProgress 13 text/xml",
                                       "ReportData 13 " + std::to_string(size) + "/" + std::to_string(size)};
        calls.insert(calls.end(), middle);
        calls.push_back("Terminate");
        return calls;
    }

    // The log entry for the filter's read from the download: size bytes in one go, then S_FALSE to
    // mark the end of the data.
    std::string downloadRead(std::size_t size) const
    {
        return "download gave " + std::to_string(size) + " bytes, then S_FALSE";
    }

    ComPtr<IInternetSession> session_;
    // Held by shared pointer so the factory and every filter it makes can keep writing after the
    // test's own references are gone.
    std::shared_ptr<FilterLog> log_ = std::make_shared<FilterLog>();
    std::vector<std::pair<ComPtr<IClassFactory>, std::string>> registered_;
    std::string documentUrl_;
};

const std::size_t kDocumentSize = std::string(kDocument).size();

}  // namespace

// Pass-through order: the filter drains the download, the loader's Read follows, and only then
// does the filter report a result of 0.
TEST_F(MimeFilterChain, APassThroughFilterHearsTheWholeExchangeInOrder)
{
    registerFilter(FilterBehaviour::PassThrough);
    LoadedResource loaded = loadDocument();
    ASSERT_TRUE(loaded.succeeded()) << loaded.error;
    EXPECT_EQ(loaded.bytes, kDocument);
    EXPECT_EQ(loaded.contentType, "text/xml");
    EXPECT_EQ(log_->calls,
              expectedCalls({downloadRead(kDocumentSize), "Read", "ReportResult 0x00000000"}, kDocumentSize));
    EXPECT_EQ(log_->filtersMade, 1);
    EXPECT_TRUE(errorLines_.empty());
}

TEST_F(MimeFilterChain, ARewritingFilterChangesTheBytesAndTheirLength)
{
    // The rewriting filter puts the 17-character marker in front and upper-cases the rest, so 42
    // bytes become 59.
    registerFilter(FilterBehaviour::Rewrite);
    LoadedResource loaded = loadDocument();
    EXPECT_EQ(loaded.bytes, "<!-- filtered --><?XML VERSION=\"1.0\"?><FORM><FIELD/></FORM>");
    EXPECT_EQ(loaded.bytes.size(), kDocumentSize + 17);
    EXPECT_TRUE(errorLines_.empty());
}

TEST_F(MimeFilterChain, AFilterMayHoldTheDocumentBackUntilTheDownloadEnds)
{
    // Holding back puts ReportResult before the loader's Read, and the loader must still collect
    // the whole document.
    registerFilter(FilterBehaviour::HoldBack);
    LoadedResource loaded = loadDocument();
    EXPECT_EQ(loaded.bytes, kDocument);
    EXPECT_EQ(log_->calls,
              expectedCalls({downloadRead(kDocumentSize), "ReportResult 0x00000000", "Read"}, kDocumentSize));
    EXPECT_TRUE(errorLines_.empty());
}

TEST_F(MimeFilterChain, AFilterMayReportANewContentType)
{
    registerFilter(FilterBehaviour::ChangeType);
    LoadedResource loaded = loadDocument();
    EXPECT_EQ(loaded.contentType, "text/html");
    EXPECT_EQ(loaded.bytes, kDocument);
}

TEST_F(MimeFilterChain, WorkAFilterSwitchesComesBackToItsContinue)
{
    // The filter first switches its work away; Continue must come back before it reads the
    // download.
    registerFilter(FilterBehaviour::ViaSwitch);
    LoadedResource loaded = loadDocument();
    EXPECT_EQ(loaded.bytes, kDocument);
    EXPECT_EQ(log_->calls,
              expectedCalls({"Continue", downloadRead(kDocumentSize), "Read", "ReportResult 0x00000000"},
                            kDocumentSize));
}

TEST_F(MimeFilterChain, ALargeDocumentIsReadInFullRequestsUntilTheEnd)
{
    registerFilter(FilterBehaviour::PassThrough);
    // The body is 21 + 5 + 100000 + 6 = 100032 bytes; with 16384-byte reads that is 6 full reads
    // and one short one, 7 in all.
    std::string large = "<?xml version=\"1.0\"?><big>" + std::string(100'000, 'x') + "</big>";
    LoadedResource loaded = loadDocument(large);
    EXPECT_EQ(loaded.bytes, large);
    long reads = std::count(log_->calls.begin(), log_->calls.end(), "Read");
    EXPECT_EQ(reads, static_cast<long>(large.size() / (16 * 1024) + 1));
    // The entry after the three-line prefix shows the filter took the whole download in a single
    // read.
    EXPECT_EQ(log_->calls[3], downloadRead(large.size()));
}

TEST_F(MimeFilterChain, EachDownloadOfTheTypeGetsItsOwnFilterAndOtherTypesNone)
{
    registerFilter(FilterBehaviour::Rewrite);
    loadDocument();
    loadDocument();
    EXPECT_EQ(log_->filtersMade, 2);
    // An html file has no registered filter, so the factory count stays at 2 and the bytes pass
    // unchanged.
    LoadedResource page = loader().load(writeFile("page.html", "<p>x</p>"));
    EXPECT_EQ(page.bytes, "<p>x</p>");
    EXPECT_EQ(log_->filtersMade, 2);
}

TEST_F(MimeFilterChain, TheTypeSniffedFromTheBytesChoosesTheFilter)
{
    registerFilter(FilterBehaviour::Rewrite);
    // /xml-as-text is typed text/xml by the loader's sniffing (the loader tests show this), and
    // that sniffed type is what selects the XML filter.
    LoadedResource loaded = loader().load(server_.url("/xml-as-text"));
    EXPECT_EQ(loaded.bytes.rfind("<!-- filtered -->", 0), 0u) << loaded.bytes;
}

TEST_F(MimeFilterChain, AsynchronousHttpDownloadsPassThroughTheFilter)
{
    registerFilter(FilterBehaviour::Rewrite);
    std::optional<LoadedResource> done;
    // The callback fills done only when the loop settles, which is why has_value is checked
    // afterwards.
    loader().loadAsync(server_.url("/doc.xml"), "", [&](LoadedResource loaded) { done = std::move(loaded); });
    loop_.settle();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->bytes.rfind("<!-- filtered --><?XML", 0), 0u) << done->bytes;
    EXPECT_EQ(log_->filtersMade, 1);
}

TEST_F(MimeFilterChain, AFailingFilterLeavesTheDocumentAsDownloadedAndSaysWhy)
{
    struct Case {
        FilterBehaviour behaviour;
        bool factoryFails;
        const char* problem;
        bool terminated;
    };
    // Each case gives the failure, the text the error line must contain, and whether the filter
    // still got Terminate; a refused Start and a factory that makes nothing never reach Terminate.
    const Case cases[] = {
        {FilterBehaviour::FailStart, false, "Start failed (0x80004005: the test filter refuses to start)",
         false},
        {FilterBehaviour::FailRead, false, "Read failed (0x80004005: the test filter cannot read)", true},
        {FilterBehaviour::NoData, false, "it reported no data", true},
        {FilterBehaviour::ReportFailure, false, "it reported failure: cannot transcode", true},
        {FilterBehaviour::PassThrough, true, "the factory made no filter (0x8007000E", false},
    };
    for (const Case& c : cases) {
        ComPtr<IClassFactory> factory = registerFilter(c.behaviour, "text/xml", c.factoryFails);
        // Clearing the log and the error lines per case means each check sees only this case's
        // load.
        log_->calls.clear();
        errorLines_.clear();
        LoadedResource loaded = loadDocument();
        ASSERT_TRUE(loaded.succeeded()) << c.problem;
        EXPECT_EQ(loaded.bytes, kDocument) << c.problem;
        EXPECT_EQ(loaded.contentType, "text/xml") << c.problem;
        ASSERT_EQ(errorLines_.size(), 1u) << c.problem;
        EXPECT_NE(errorLines_[0].find(c.problem), std::string::npos) << errorLines_[0];
        EXPECT_NE(errorLines_[0].find(documentUrl_), std::string::npos) << errorLines_[0];
        EXPECT_NE(errorLines_[0].find(CTestFilterFactory::clsid.toString()), std::string::npos)
            << errorLines_[0];
        EXPECT_NE(errorLines_[0].find("used as downloaded"), std::string::npos) << errorLines_[0];
        EXPECT_EQ(!log_->calls.empty() && log_->calls.back() == "Terminate", c.terminated) << c.problem;
        session_->UnregisterMimeFilter(factory.get(), BStr("text/xml"));
    }
}

TEST_F(MimeFilterChain, TheLatestRegistrationWinsUntilItIsUnregistered)
{
    registerFilter(FilterBehaviour::Rewrite);
    // The type is matched without regard to case: the filter registered as TEXT/XML serves and is
    // removed under text/xml, and being the latest it wins over the rewriting one.
    ComPtr<IClassFactory> latest = registerFilter(FilterBehaviour::ChangeType, "TEXT/XML");
    EXPECT_EQ(loadDocument().contentType, "text/html");
    EXPECT_EQ(session_->UnregisterMimeFilter(latest.get(), BStr("text/xml")), S_OK);
    // A second unregistration finds nothing left and returns S_FALSE; the earlier rewriting filter
    // then takes over again.
    EXPECT_EQ(session_->UnregisterMimeFilter(latest.get(), BStr("text/xml")), S_FALSE);
    EXPECT_EQ(loadDocument().bytes.rfind("<!-- filtered -->", 0), 0u);
}

TEST_F(MimeFilterChain, AnUnregisteredFilterNoLongerRuns)
{
    ComPtr<IClassFactory> factory = registerFilter(FilterBehaviour::Rewrite);
    session_->UnregisterMimeFilter(factory.get(), BStr("text/xml"));
    EXPECT_EQ(loadDocument().bytes, kDocument);
    // The factory was never asked for a filter, so unregistering stops filtering for every later
    // load.
    EXPECT_EQ(log_->filtersMade, 0);
}

TEST(InternetSession, ComponentsReachTheHostsSession)
{
    ComPtr<CInternetSession> host = CInternetSession::ForProcess();
    ComPtr<IInternetSession> reached;
    ASSERT_EQ(CoInternetGetSession(0, reached.put(), 0), S_OK);
    // Identity is compared rather than raw pointers, since the two pointers may differ while still
    // naming the same object.
    EXPECT_EQ(IdentityOf(reached.get()), IdentityOf(static_cast<IInternetSession*>(host.get())));
    // Only 0 is accepted as the first argument; on E_INVALIDARG the out pointer is left empty, as
    // the next check shows.
    EXPECT_EQ(CoInternetGetSession(1, reached.put(), 0), E_INVALIDARG);
    EXPECT_FALSE(reached);
    EXPECT_EQ(host->RegisterMimeFilter(nullptr, GUID_NULL, BStr("text/xml")), E_POINTER);
    auto factory =
        MakeObject<CTestFilterFactory>(FilterBehaviour::PassThrough, std::make_shared<FilterLog>());
    // A null factory gives E_POINTER and an empty type gives E_INVALIDARG.
    EXPECT_EQ(host->RegisterMimeFilter(factory.get(), CTestFilterFactory::clsid, BStr("")), E_INVALIDARG);
}
