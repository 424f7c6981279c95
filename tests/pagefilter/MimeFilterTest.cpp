/*
 * Tests the HTML and CSS MIME filters end to end through ScriptedDownload. The bytes go in as a
 * download, and the filter chooses from the page's content and the registry switches whether to
 * transcode, insert the import or rewrite style selectors. The tests then compare the bytes read
 * back. Each filtering test builds a FilterSwitches first, because the filters read the switches
 * for each download. The later tests drive the sink and Read by hand to check buffering, the limit
 * on held bytes and the filter's role as its own class factory.
 */
#include <gtest/gtest.h>

#include "common/ElementFactoryClassId.h"
#include "common/ServerObject.h"
#include "pagefilter/filters/CVQCSSFilter.h"
#include "pagefilter/filters/CVQHTMLFilter.h"
#include "tests/pagefilter/FilterSwitches.h"
#include "tests/pagefilter/ScriptedDownload.h"

namespace {

// The UTF-8 byte order mark: transcoded output starts with it, while pages that pass through or
// only get the import do not.
const std::string kBom = "\xEF\xBB\xBF";
// The markup the HTML filter inserts right after the head start tag.
const std::string kImport(CVQHTMLFilter::kImport);

ComPtr<IInternetProtocol> HtmlFilter()
{
    ComPtr<IInternetProtocol> filter;
    ServerObject<CVQHTMLFilter>::Create(IInternetProtocol::iid, filter.putVoid());
    return filter;
}

ComPtr<IInternetProtocol> CssFilter()
{
    ComPtr<IInternetProtocol> filter;
    ServerObject<CVQCSSFilter>::Create(IInternetProtocol::iid, filter.putVoid());
    return filter;
}

// Runs a fresh HTML filter over the page, reported as text/html, and returns the bytes read back.
std::string FilterPage(const std::string& page)
{
    return RunFilter(*HtmlFilter(), page, "text/html").bytes;
}

// A well-formed XHTML page using the XForms namespace under the prefix xf, with a model in the
// head, a styled selector and an input; the tests use it where a page should transcode.
const std::string kXhtmlPage =
    "<?xml version=\"1.0\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xf=\"http://www.w3.org/2002/xforms\">"
    "<head><xf:model/><style type=\"text/css\">xf|input:invalid{}</style></head>"
    "<body><xf:input ref=\"a\"/></body></html>";

TEST(HtmlFilter, PassesPagesWithoutTheXFormsNamespaceByteForByte)
{
    FilterSwitches switches;
    // A styled page without the namespace, bytes that are not text (the explicit length keeps the
    // NUL), and an empty page.
    for (const std::string& page : {std::string("<html><head><style type=x>a:valid{}</style></head></html>"),
                                    std::string("\x00\xFF\xFE junk \x80", 9), std::string()}) {
        EXPECT_EQ(FilterPage(page), page);
    }
}

TEST(HtmlFilter, TranscodesAWellFormedXhtmlPage)
{
    FilterSwitches switches;
    FilteredDocument filtered = RunFilter(*HtmlFilter(), kXhtmlPage, "application/xhtml+xml");
    EXPECT_EQ(filtered.bytes.substr(0, 3), kBom);
    // The transcoded page has the import right after the head tag, and the xf prefix is rewritten
    // as xforms.
    EXPECT_NE(filtered.bytes.find("<head>" + kImport + "<xforms:model/>"), std::string::npos)
        << filtered.bytes;
    EXPECT_NE(filtered.bytes.find("<xforms:input ref=\"a\"/>"), std::string::npos);
    // The whole document in one report whose maximum is what can be read.
    ASSERT_EQ(filtered.dataReports.size(), 1u);
    EXPECT_EQ(filtered.dataReports[0].flags, BSCF_WHOLE_DOCUMENT);
    // The maximum is the transcoded size, not the downloaded size.
    EXPECT_EQ(filtered.dataReports[0].maximum, filtered.bytes.size());
}

TEST(HtmlFilter, InsertsTheImportWhenThePageDoesNotParse)
{
    FilterSwitches switches;
    const std::string broken =
        "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head><style type=\"text/css\">"
        "xforms|input:valid{}</style></head><body><p><xf:input></body></html>";
    // The page does not parse, so only the import and the style sheet change: xforms|input:valid
    // becomes xforms\:input.vq-valid, while the xf:input markup stays.
    EXPECT_EQ(
        FilterPage(broken),
        "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head>" + kImport +
            "<style "
            "type=\"text/css\">xforms\\:input.vq-valid{}</style></head><body><p><xf:input></body></html>");
    const std::string upper = "<HTML xmlns:xf='http://www.w3.org/2002/xforms'><HEAD></HEAD><p></HTML>";
    // Upper-case HEAD is found, but the mixed-case Head below is not, and that page passes through
    // unchanged.
    EXPECT_EQ(FilterPage(upper),
              "<HTML xmlns:xf='http://www.w3.org/2002/xforms'><HEAD>" + kImport + "</HEAD><p></HTML>");
    const std::string mixed = "<html xmlns:xf='http://www.w3.org/2002/xforms'><Head></Head><p></html>";
    EXPECT_EQ(FilterPage(mixed), mixed);
}

// Pages that use the XForms namespace but that the transcoder cannot read:
// each comes back with its own bytes and nothing but the import added.
TEST(HtmlFilter, APageTheTranscoderCannotReadLosesNothing)
{
    FilterSwitches switches;
    const std::string head = "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head>";
    // Each entity is eight copies of the one before. That runs from 10 characters for a up to
    // 10×8^7 = 20,971,520 for h, so the four &h; in the body would expand to 83,886,080
    // characters.
    const std::string laughs =
        "<!DOCTYPE html [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;\">]>";
    // before ends with the head start tag, so the expected output is before, then the import, then
    // after.
    const struct {
        const char* name;
        std::string before;  // up to and with the head tag
        std::string after;
    } cases[] = {
        {"truncated download", head, "<title>Or"},
        {"entity bomb", laughs + head, "</head><body>&h;&h;&h;&h;</body></html>"},
        {"binary junk", std::string("\x01\x02\0\xFF", 4) + head, std::string("\0\x80\xFE</head>", 11)},
        {"encoding that lies", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + head, "</head></html>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FilterPage(c.before + c.after), c.before + kImport + c.after) << c.name;
    }
    // An external entity is neither read nor expanded: the browser gets the reference.
    const std::string external = FilterPage("<!DOCTYPE html [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                                            head + "</head><body>&x;</body></html>");
    // The body still holds the reference as written, and no text that reading the named file would
    // bring appears.
    EXPECT_NE(external.find("<body>&x;</body>"), std::string::npos) << external;
    EXPECT_EQ(external.find("root:"), std::string::npos);
}

TEST(HtmlFilter, AnHtmlPageWithACanvasGetsTheImport)
{
    FilterSwitches switches;
    // A canvas counts like the XForms namespace: the page gets the import without declaring it.
    EXPECT_EQ(FilterPage("<html><head></head><body><canvas id=c></body></html>"),
              "<html><head>" + kImport + "</head><body><canvas id=c></body></html>");
}

TEST(HtmlFilter, APageWithTheEnginesObjectKeepsItsMarkupAndGetsItsStylesRewritten)
{
    FilterSwitches switches;
    // The object names the element factory's class id and has a blank after the closing quote,
    // which page detection needs in order to see it.
    const std::string object = "<object id=\"f\" classid=\"clsid:" + std::string(kElementFactoryClassIdText) +
                               "\" width=\"0\"></object>";
    const std::string page = "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head>" + object +
                             "<style media=\"all\">xf|input:valid{}</style></head></html>";
    // With the object present no import is added, and the selector keeps its xf| prefix; only
    // :valid becomes the .vq-valid class.
    EXPECT_EQ(FilterPage(page), "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head>" + object +
                                    "<style media=\"all\">xf|input.vq-valid{}</style></head></html>");
}

TEST(HtmlFilter, APageMadeForAnotherProcessorPassesUnchanged)
{
    FilterSwitches switches;
    // The script names the other processor, so even a page with the namespace and a :valid
    // selector is left alone.
    const std::string page =
        "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head><script>var p = new "
        "XFormsPageProcessor();</script>"
        "<style type=\"text/css\">a:valid{}</style></head><body><p></body></html>";
    EXPECT_EQ(FilterPage(page), page);
}

TEST(HtmlFilter, AUtf16PageThatDoesNotParseComesBackAsUtf16WithTheImport)
{
    FilterSwitches switches;
    // Builds UTF-16 little-endian text with its mark from ASCII, putting a zero byte after each
    // character.
    auto utf16 = [](std::string_view text) {
        std::string bytes = "\xFF\xFE";
        for (char c : text) bytes += {c, '\0'};
        return bytes;
    };
    const std::string page = "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head></head><p></html>";
    // The output keeps the input's encoding and mark.
    EXPECT_EQ(FilterPage(utf16(page)), utf16("<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head>" +
                                             kImport + "</head><p></html>"));
}

TEST(HtmlFilter, SwitchedOffItHandsEveryPageOnUnchangedButWhole)
{
    // HTML off and CSS on: the XHTML page must come back byte for byte, still as one report whose
    // maximum is its size.
    FilterSwitches switches(0, 1);
    FilteredDocument filtered = RunFilter(*HtmlFilter(), kXhtmlPage, "text/html");
    EXPECT_EQ(filtered.bytes, kXhtmlPage);
    ASSERT_EQ(filtered.dataReports.size(), 1u);
    EXPECT_EQ(filtered.dataReports[0].maximum, kXhtmlPage.size());
    // Read afresh for every download: switched on again, the next page is transcoded.
    switches.set("RewriteHTML", 1);
    // The mark shows this page was transcoded.
    EXPECT_EQ(FilterPage(kXhtmlPage).substr(0, 3), kBom);
}

TEST(HtmlFilter, AMissingSwitchCountsAsOff)
{
    // Neither switch is written, so both are absent from the test registry.
    FilterSwitches switches(std::nullopt, std::nullopt);
    EXPECT_EQ(FilterPage(kXhtmlPage), kXhtmlPage);
}

TEST(HtmlFilter, SniffsTheTypeOnlyWhenNoneWasReportedAndCallsXmlHtml)
{
    FilterSwitches switches;
    // With no type given, RunFilter reports none and the filter reports text/html itself, even for
    // the XHTML page; a type that is given is passed on as it is.
    EXPECT_EQ(RunFilter(*HtmlFilter(), kXhtmlPage, "").reportedTypes, std::vector<std::string>{"text/html"});
    EXPECT_EQ(RunFilter(*HtmlFilter(), kXhtmlPage, "application/xhtml+xml").reportedTypes,
              std::vector<std::string>{"application/xhtml+xml"});
}

TEST(MimeFilter, WaitsForTheEndOfTheDownloadAndHandsTheDocumentOnOnce)
{
    // Both switches off, so the bytes pass unchanged and only buffering is under test.
    FilterSwitches switches(0, 0);
    ComPtr<IInternetProtocol> filter = HtmlFilter();
    ComPtr<IInternetProtocolSink> sink = filter.query<IInternetProtocolSink>();
    ComPtr<ScriptedDownload> download = MakeObject<ScriptedDownload>();
    // The script: 9 bytes, a pending read, an empty successful read, then the last 10 bytes with
    // S_FALSE.
    download->add("<p>first ", S_OK);
    download->add("", E_PENDING);
    download->add("", S_OK);  // a successful read of nothing: no more for now
    download->add("second</p>", S_FALSE);
    filter->Start(BStr("http://127.0.0.1/"), download.get(), nullptr, 0, 0);
    // The first and intermediate notifications send nothing upward; the filter reports once, when
    // the last notification arrives with 19 of 19 bytes.
    EXPECT_EQ(sink->ReportData(BSCF_FIRSTDATANOTIFICATION, 9, 0), S_OK);
    EXPECT_TRUE(download->dataReports.empty());
    EXPECT_EQ(sink->ReportData(BSCF_INTERMEDIATEDATANOTIFICATION, 9, 0), S_OK);
    EXPECT_TRUE(download->dataReports.empty());
    EXPECT_EQ(sink->ReportData(BSCF_LASTDATANOTIFICATION, 19, 19), S_OK);
    ASSERT_EQ(download->dataReports.size(), 1u);
    // A repeated last notification makes no further reads from below.
    const int readsSoFar = download->reads;
    sink->ReportData(BSCF_LASTDATANOTIFICATION, 19, 19);
    EXPECT_EQ(download->reads, readsSoFar) << "data reported after the end is ignored";
    // Read in 4-byte pieces, the held document comes back whole.
    EXPECT_EQ(ReadAll(*filter, 4), "<p>first second</p>");
    // Reads that cannot fill the request end the data; Seek is not offered.
    char byte;
    ULONG read = 1;
    // Once drained, Read returns S_FALSE and sets read to 0, although it was 1 before the call.
    EXPECT_EQ(filter->Read(&byte, 1, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(filter->Seek(0, SEEK_ORIGIN_SET, nullptr), E_NOTIMPL);
    filter->Terminate(0);
    // Terminate is passed down to the download.
    EXPECT_TRUE(download->terminated);
}

TEST(MimeFilter, AHugeDownloadIsNotHeldBackButPassesThroughUnchanged)
{
    FilterSwitches switches;
    ComPtr<IInternetProtocol> filter = HtmlFilter();
    ComPtr<IInternetProtocolSink> sink = filter.query<IInternetProtocolSink>();
    ComPtr<ScriptedDownload> download = MakeObject<ScriptedDownload>();
    const std::string head = "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"><head></head><body>";
    // The first step alone is the length of head beyond kMaxBufferedBytes.
    std::string body(CVQMimeFilter::kMaxBufferedBytes, 'x');
    download->add(head + body, S_OK);
    download->add("", E_PENDING);
    download->add("</body></html>", S_FALSE);
    filter->Start(BStr("http://127.0.0.1/huge.xhtml"), download.get(), nullptr, 0, 0);
    // The notice goes to stderr during the first notification and names the URL passed to Start.
    testing::internal::CaptureStderr();
    sink->ReportData(BSCF_FIRSTDATANOTIFICATION, 0, 0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told,
              "vqforms: http://127.0.0.1/huge.xhtml is larger than the 32 MiB the page filter holds; it "
              "goes on unchanged\n");
    // What was read so far goes up in one report and can be read at once, before the download
    // ends.
    ASSERT_EQ(download->dataReports.size(), 1u) << "what is buffered goes on at once";
    std::string delivered = ReadAll(*filter, 1 << 20);
    EXPECT_EQ(delivered.size(), head.size() + body.size());
    // The rest comes with the last notification, as a second report.
    sink->ReportData(BSCF_LASTDATANOTIFICATION, 0, 0);
    EXPECT_EQ(download->dataReports.size(), 2u);
    delivered += ReadAll(*filter, 1 << 20);
    // The whole download, in order, with nothing rewritten.
    EXPECT_TRUE(delivered == head + body + "</body></html>");
}

TEST(CssFilter, RewritesOnlyTheSelectorsAndKeepsTheSheetsEncoding)
{
    FilterSwitches switches;
    // With no XForms selector, the sheet comes back unchanged, UTF-8 bytes included.
    const std::string utf8 = "p::before{content:\"caf\xC3\xA9\"}";
    EXPECT_EQ(RunFilter(*CssFilter(), utf8, "text/css").bytes, utf8);
    // The @namespace rule for xf is dropped with its newline, and xf|input:invalid becomes
    // xforms\:input.vq-invalid; the UTF-8 bytes are kept.
    EXPECT_EQ(RunFilter(*CssFilter(),
                        "@namespace xf url(http://www.w3.org/2002/xforms);\n"
                        "xf|input:invalid{content:\"caf\xC3\xA9\"}",
                        "text/css")
                  .bytes,
              "xforms\\:input.vq-invalid{content:\"caf\xC3\xA9\"}");
    // A byte that is not valid UTF-8 is kept as it is.
    EXPECT_EQ(RunFilter(*CssFilter(), "xforms|a:valid{content:\"caf\xE9\"}", "text/css").bytes,
              "xforms\\:a.vq-valid{content:\"caf\xE9\"}");
}

TEST(CssFilter, Utf16SheetsAndASwitchedOffFilterLeaveSheetsAlone)
{
    FilterSwitches switches(1, 0);
    // With CSS off, a selector that could be rewritten is left alone.
    EXPECT_EQ(RunFilter(*CssFilter(), "xforms|a{}", "text/css").bytes, "xforms|a{}");
    switches.set("RewriteCSS", 1);
    // x:valid in UTF-16 little-endian with its mark, 16 bytes with the zeros; with CSS on, the
    // filter still leaves it unchanged.
    const std::string utf16("\xFF\xFEx\0:\0v\0a\0l\0i\0d\0", 16);
    EXPECT_EQ(RunFilter(*CssFilter(), utf16, "text/css").bytes, utf16);
}

TEST(MimeFilter, IsTheClassFactoryOfItsOwnClass)
{
    // The filter object also answers for IClassFactory.
    ComPtr<IClassFactory> factory = HtmlFilter().query<IClassFactory>();
    ASSERT_TRUE(factory);
    ComPtr<IInternetProtocol> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, IInternetProtocol::iid, made.putVoid()), S_OK);
    // CreateInstance makes a new object, not the factory itself.
    EXPECT_FALSE(made == factory.query<IInternetProtocol>());
    EXPECT_EQ(factory->LockServer(true), S_OK);
    // The switches are written only after the filter was made, and it still transcodes, because
    // the switches are read when a download runs.
    FilterSwitches switches;
    EXPECT_EQ(RunFilter(*made, kXhtmlPage, "text/html").bytes.substr(0, 3), kBom) << "an HTML filter";
}

}  // namespace
