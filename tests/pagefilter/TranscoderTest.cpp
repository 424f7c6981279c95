/*
 * Tests that feed pages through the transcoder's Rewrite and compare the HTML it hands back with
 * expected text. Each input becomes an in-memory stream, and Transcode checks and strips the byte
 * order mark that starts every accepted output. Table-driven suites cover namespace prefixes, the
 * import instruction, escaping, empty elements and style rewriting. Pages that are malformed or
 * expand too far must get S_FALSE and no output stream. Single tests cover null pointers, reuse of
 * one transcoder, external entities, network fetches and input encodings.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pagefilter/transcoder/CTranscoder.h"
#include "platform/com/CMemoryStream.h"
#include "platform/com/ClassTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "tests/TemporaryFolder.h"
#include "tests/pagefilter/FilterSwitches.h"
#include "tests/platform/net/TestHttpServer.h"

namespace {

// Every stream the transcoder hands out is expected to start with these three bytes; Transcode
// checks them and cuts them off before the HTML is compared.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Expected import instruction; by the table below it follows the start tag of a head that is a
// direct child of the root, otherwise the root's own start tag.
constexpr const char* kImport = "<?IMPORT namespace=\"XFORMS\" implementation=\"#default#vqforms\"?>";
// Expected declaration added to the root's start tag unless the root already declares the xforms
// prefix.
constexpr const char* kAddedDeclaration = " xmlns:xforms=\"http://www.w3.org/2002/xforms\"";

// What one Rewrite call produced: its result code, whether an output stream came back, and the
// output text with the byte order mark removed.
struct Transcoded {
    // Starts as a failure so a result that is never assigned cannot pass as S_OK.
    HRESULT result = E_FAIL;
    bool handedOut = false;
    std::string html;  // after the byte order mark
};

// Rewrites the page through the interface the HTML filter uses, and checks
// what every handed-out page shares: the byte order mark first.
Transcoded Transcode(const std::string& page, VARIANT_BOOL inject = VARIANT_TRUE)
{
    // A new transcoder for each call, so no state carries over between cases.
    ComPtr<ITranscoder> transcoder = MakeObject<CTranscoder>();
    // Inject controls only the import instruction; the NoImportWhenAskedNot case still expects the
    // added declaration.
    EXPECT_EQ(transcoder->put_Inject(inject), S_OK);
    ComPtr<IStream> in = MakeObject<CMemoryStream>(page);
    // The page is read from its start whatever the position.
    in->Seek(0, SEEK_ORIGIN_END, nullptr);
    ComPtr<IStream> out;
    Transcoded transcoded;
    // The page size is passed as the length to read; the tests that pass 0 still get the whole
    // page rewritten.
    transcoded.result = transcoder->Rewrite(in.get(), static_cast<ULONG>(page.size()), out.put());
    transcoded.handedOut = out != nullptr;
    // A refused page yields no stream; handedOut stays false and html stays empty for the BadPages
    // checks.
    if (!out) return transcoded;
    std::string bytes;
    // Rewinds before reading so the comparison does not depend on where the transcoder left the
    // stream position.
    EXPECT_EQ(out->Seek(0, SEEK_ORIGIN_SET, nullptr), S_OK);
    EXPECT_EQ(ReadToEnd(*out, bytes), S_OK);
    EXPECT_EQ(bytes.substr(0, kByteOrderMark.size()), kByteOrderMark);
    // std::min keeps substr from throwing when the output is shorter than the byte order mark; the
    // check above has already failed in that case.
    transcoded.html = bytes.substr(std::min(bytes.size(), kByteOrderMark.size()));
    return transcoded;
}

std::string Utf16LittleEndian(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
}

// One row of the output table: a page, the exact HTML expected after the byte order mark, and the
// inject setting.
struct PageCase {
    const char* name;
    std::string page;
    std::string html;
    // Only NoImportWhenAskedNot turns injection off.
    VARIANT_BOOL inject = VARIANT_TRUE;
};

class TranscodedPages : public testing::TestWithParam<PageCase> {};

TEST_P(TranscodedPages, AreWrittenAsHtml)
{
    Transcoded transcoded = Transcode(GetParam().page, GetParam().inject);
    EXPECT_EQ(transcoded.result, S_OK);
    EXPECT_EQ(transcoded.html, GetParam().html);
}

// Expected outputs share these rules: single quotes become double quotes, the xml declaration,
// doctype and comments outside the root are dropped, and XForms elements take the xforms prefix
// whatever prefix the page uses.
const PageCase kPageCases[] = {
    {"XFormsElementsGetThePrefix",
     "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:xf='http://www.w3.org/2002/xforms'><body>"
     "<xf:input ref='a'><xf:label>A</xf:label></xf:input></body></html>",
     "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xf=\"http://www.w3.org/2002/xforms\"" +
         std::string(kAddedDeclaration) + ">" + std::string(kImport) +
         "<body><xforms:input ref=\"a\"><xforms:label>A</xforms:label></xforms:input></body></html>"},
    {"ImportFollowsTheHeadStartTag", "<html><head><title>T</title></head><body/></html>",
     "<html" + std::string(kAddedDeclaration) + "><head>" + kImport +
         "<title>T</title></head><body/></html>"},
    {"WithoutAHeadTheImportFollowsTheRootStartTag",
     "<svg xmlns='http://www.w3.org/2000/svg' xmlns:f='http://www.w3.org/2002/xforms'><f:model/></svg>",
     "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:f=\"http://www.w3.org/2002/xforms\"" +
         std::string(kAddedDeclaration) + ">" + kImport + "<xforms:model/></svg>"},
    {"AnEmptyRootWithoutAHeadGetsNoImport", "<html/>", "<html" + std::string(kAddedDeclaration) + "/>"},
    {"HeadInAnyCaseGetsTheImport", "<html><HEAD/></html>",
     "<html" + std::string(kAddedDeclaration) + "><HEAD>" + kImport + "</HEAD></html>"},
    {"NoImportWhenAskedNot", "<html><head><title>T</title></head></html>",
     "<html" + std::string(kAddedDeclaration) + "><head><title>T</title></head></html>", VARIANT_FALSE},
    {"RootBindingXFormsElsewhereGetsNoImport", "<html xmlns:xforms='urn:other'><head/></html>",
     "<html xmlns:xforms=\"urn:other\"><head/></html>"},
    {"RootBindingAStartOfTheXFormsNamespaceKeepsTheImport",
     "<html xmlns:xforms='http://www.w3.org/2002/'><head/></html>",
     "<html xmlns:xforms=\"http://www.w3.org/2002/\"><head>" + std::string(kImport) + "</head></html>"},
    {"OnlyTheRootDecidesTheImport", "<html><head xmlns:xforms='urn:other'/></html>",
     "<html" + std::string(kAddedDeclaration) + "><head xmlns:xforms=\"urn:other\">" + kImport +
         "</head></html>"},
    {"HeadInInstanceDataGetsNoImport",
     "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:xf='http://www.w3.org/2002/xforms'><head><xf:model>"
     "<xf:instance><data xmlns=''><head>T</head></data></xf:instance></xf:model></head><body/></html>",
     "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xf=\"http://www.w3.org/2002/xforms\"" +
         std::string(kAddedDeclaration) + "><head>" + kImport +
         "<xforms:model><xforms:instance><data "
         "xmlns=\"\"><head>T</head></data></xforms:instance></xforms:model>"
         "</head><body/></html>"},
    {"HeadDeeperThanTheRootsChildGetsNoImport", "<html><body><div><head>x</head></div></body></html>",
     "<html" + std::string(kAddedDeclaration) + "><body><div><head>x</head></div></body></html>"},
    {"HeadOfAnotherNamespaceGetsNoImport", "<html><o:head xmlns:o='urn:o'>x</o:head><head/></html>",
     "<html" + std::string(kAddedDeclaration) + "><o:head xmlns:o=\"urn:o\">x</o:head><head>" + kImport +
         "</head></html>"},
    {"EmptyScriptsOfInstanceDataAndOtherNamespacesStayAsWritten",
     "<html xmlns:xf='http://www.w3.org/2002/xforms'><head><xf:model><xf:instance><d xmlns=''><Script/>"
     "<script/><title/><style/></d></xf:instance></xf:model></head><body><o:script xmlns:o='urn:o'/><SCRIPT/>"
     "</body></html>",
     "<html xmlns:xf=\"http://www.w3.org/2002/xforms\"" + std::string(kAddedDeclaration) + "><head>" +
         kImport +
         "<xforms:model><xforms:instance><d "
         "xmlns=\"\"><Script/><script/><title/><style/></d></xforms:instance>"
         "</xforms:model></head><body><o:script xmlns:o=\"urn:o\"/><SCRIPT>//</script></body></html>"},
    {"EntitiesInAttributeValuesStayInTheirElement",
     "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:xf='http://www.w3.org/2002/xforms'><head><xf:model>"
     "<xf:instance><d xmlns='' v='x&foo;y'>&foo;</d></xf:instance></xf:model></head>"
     "<body><p title='a&nbsp;b'>c&nbsp;d</p></body></html>",
     "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xf=\"http://www.w3.org/2002/xforms\"" +
         std::string(kAddedDeclaration) + "><head>" + kImport +
         "<xforms:model><xforms:instance><d xmlns=\"\" v=\"x&amp;foo;y\">&foo;</d></xforms:instance>"
         "</xforms:model></head><body><p title=\"a&amp;nbsp;b\">c&nbsp;d</p></body></html>"},
    {"XhtmlElementsLoseTheirPrefix",
     "<h:html xmlns:h='http://www.w3.org/1999/xhtml'><h:body><h:p>x</h:p></h:body></h:html>",
     "<html xmlns:h=\"http://www.w3.org/1999/xhtml\"" + std::string(kAddedDeclaration) +
         "><body><p>x</p></body></html>"},
    {"EmptyElements",
     "<html><body><script type='text/javascript'/><div/><title/><style/><textarea/></body></html>",
     "<html" + std::string(kAddedDeclaration) +
         "><body><script type=\"text/javascript\">//</script><div/><title></title><style></style>"
         "<textarea></textarea></body></html>"},
    {"InstanceInsideInstanceData",
     "<html xmlns:xforms='http://www.w3.org/2002/xforms'><body><xforms:model><xforms:instance>"
     "<my:data xmlns:my='urn:my'><xforms:instance><my:v>1</my:v></xforms:instance></my:data>"
     "</xforms:instance></xforms:model></body></html>",
     "<html xmlns:xforms=\"http://www.w3.org/2002/xforms\">" + std::string(kImport) +
         "<body><xforms:model><xforms:instance>"
         "<my:data xmlns:my=\"urn:my\"><xforms:instance><my:v>1</my:v></ecnatsni:smrofx></my:data>"
         "</xforms:instance></xforms:model></body></html>"},
    {"SchemaInsideAModelIsWrapped",
     "<html xmlns:f='http://www.w3.org/2002/xforms' xmlns:xs='http://www.w3.org/2001/XMLSchema'><body>"
     "<f:model><xs:schema targetNamespace='urn:t'><xs:element name='a'/></xs:schema><xs:schema/>"
     "</f:model></body></html>",
     "<html xmlns:f=\"http://www.w3.org/2002/xforms\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"" +
         std::string(kAddedDeclaration) + ">" + std::string(kImport) +
         "<body><xforms:model><xforms:schema><xs:schema targetNamespace=\"urn:t\"><xs:element name=\"a\"/>"
         "</xs:schema></xforms:schema><xforms:schema><xs:schema/></xforms:schema></xforms:model></body></"
         "html>"},
    {"ListenersAndCanvasesBecomeXFormsElements",
     "<html xmlns:ev='http://www.w3.org/2001/xml-events'><body><ev:listener event='e' handler='#h'/>"
     "<canvas width='10'>x</canvas><canvas/></body></html>",
     "<html xmlns:ev=\"http://www.w3.org/2001/xml-events\"" + std::string(kAddedDeclaration) + ">" +
         std::string(kImport) +
         "<body><xforms:listener event=\"e\" handler=\"#h\"/><xforms:canvas width=\"10\">x</xforms:canvas>"
         "<xforms:canvas/></body></html>"},
    {"TextIsEscaped", "<html><body><p>a &lt; b &amp;amp; c &gt; d</p></body></html>",
     "<html" + std::string(kAddedDeclaration) + "><body><p>a &lt; b &amp;amp; c &gt; d</p></body></html>"},
    {"AttributeValuesAreEscaped", "<html><body><p title='a\"b &amp; &lt;c>'/></body></html>",
     "<html" + std::string(kAddedDeclaration) + "><body><p title=\"a&quot;b &amp; &lt;c>\"/></body></html>"},
    {"ScriptTextCannotEndItsElement",
     "<html><head><script>var s = \"&lt;/script>\"; var t = '<![CDATA[</p>]]>' &amp;&amp; 1 &lt; 2;"
     "</script></head></html>",
     "<html" + std::string(kAddedDeclaration) + "><head>" + kImport +
         "<script>var s = \"<\\/script>\"; var t = '<\\/p>' && 1 < 2;</script></head></html>"},
    {"UnexpandedEntitiesAreWrittenThrough",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"><html><body>a&nbsp;b<p>&copy;</p></body></html>",
     "<html" + std::string(kAddedDeclaration) + "><body>a&nbsp;b<p>&copy;</p></body></html>"},
    {"ProcessingInstructionsAreWrittenThrough",
     "<?xml version='1.0'?><?xml-stylesheet href=\"a.css\"?><html><?php 1 < 2 ?></html>",
     "<?xml-stylesheet href=\"a.css\"?><html" + std::string(kAddedDeclaration) + "><?php 1 &lt; 2 ?></html>"},
    {"CommentsAndWhitespaceOutsideTheRootGo", "<!-- a -->\n<html><!-- b --><body> </body></html>\n<!-- c -->",
     "<html" + std::string(kAddedDeclaration) + "><body> </body></html>"},
};

// Names each generated test after its row, so a failure reports the case name, not an index.
INSTANTIATE_TEST_SUITE_P(Table, TranscodedPages, testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks that the instance text, once parsed as XML, gives back the value the page meant: the
// page's &amp;lt;x must read as the text &lt;x.
TEST(Transcoder, InstanceDataReachesTheEngineUnchanged)
{
    Transcoded transcoded = Transcode(
        "<html xmlns:xf='http://www.w3.org/2002/xforms'><head><xf:model><xf:instance>"
        "<v xmlns=''>&amp;lt;x</v></xf:instance></xf:model></head></html>");
    // ASSERT stops here because the searches below are meaningless on a refused page.
    ASSERT_EQ(transcoded.result, S_OK);
    // The engine parses the text between the instance tags as XML.
    const std::string open = "<xforms:instance>", close = "</xforms:instance>";
    // Both searches take the first occurrence; the page has exactly one instance, so they bracket
    // its content.
    std::size_t start = transcoded.html.find(open), end = transcoded.html.find(close);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // Moves past the start tag so the substring holds only the instance's content.
    start += open.size();
    ComPtr<IXMLDOMDocument> instance;
    // An MSXML DOM document parses the extracted text on its own.
    ASSERT_EQ(CreateInstance("Msxml2.DOMDocument.4.0", instance), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // end - start is the length of the content between the two tags.
    ASSERT_EQ(instance->loadXML(BStr(transcoded.html.substr(start, end - start)), &loaded), S_OK);
    ASSERT_EQ(loaded, VARIANT_TRUE);
    BStr text;
    ASSERT_EQ(instance->get_text(&text), S_OK);
    // One level of escaping is removed by this parse, so &amp;lt;x in the page must have been
    // written as &amp;lt;x in the output.
    EXPECT_EQ(text.str(), "&lt;x");
}

// One style case: the rewrite switch value, the style text in the page and the style text expected
// back.
struct StyleCase {
    const char* name;
    unsigned rewriteCSS;
    std::string style;
    std::string written;
};

class TranscodedStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(TranscodedStyles, FollowTheRewriteSwitch)
{
    // The second switch argument is the case's rewriteCSS value; the object lives until the end of
    // the test, covering the Transcode call.
    FilterSwitches switches(1, GetParam().rewriteCSS);
    // The root binds the XHTML namespace so that the style element is one the rewrite switch
    // applies to.
    Transcoded transcoded = Transcode("<html xmlns='http://www.w3.org/1999/xhtml'><body><style>" +
                                      GetParam().style + "</style></body></html>");
    EXPECT_EQ(transcoded.result, S_OK);
    EXPECT_EQ(transcoded.html, "<html xmlns=\"http://www.w3.org/1999/xhtml\"" +
                                   std::string(kAddedDeclaration) + "><body><style>" + GetParam().written +
                                   "</style></body></html>");
}

// With the switch on, the namespace rule is consumed and xf|input:invalid becomes
// xforms\:input.vq-invalid. The Raw rows expect the same output both ways: entities are expanded
// and a closing style tag inside the text is written as &lt;\/style.
const StyleCase kStyleCases[] = {
    {"RewrittenWhenOn", 1, "@namespace xf url(http://www.w3.org/2002/xforms);\nxf|input:invalid{}",
     "xforms\\:input.vq-invalid{}"},
    {"UnchangedWhenOff", 0, "@namespace xf url(http://www.w3.org/2002/xforms);\nxf|input:invalid{}",
     "@namespace xf url(http://www.w3.org/2002/xforms);\nxf|input:invalid{}"},
    {"RawWhenOn", 1, "p > a { content: \"&amp;&lt;/style>\" }", "p > a { content: \"&<\\/style>\" }"},
    {"RawWhenOff", 0, "p > a { content: \"&amp;&lt;/style>\" }", "p > a { content: \"&<\\/style>\" }"},
};

INSTANTIATE_TEST_SUITE_P(Table, TranscodedStyles, testing::ValuesIn(kStyleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With both switches on, a style element in a page without the XHTML namespace still keeps its
// text as written.
TEST(Transcoder, StylesOutsideXhtmlAreNotRewritten)
{
    FilterSwitches switches(1, 1);
    Transcoded transcoded = Transcode("<html><body><style>xforms|input:invalid{}</style></body></html>");
    EXPECT_EQ(transcoded.result, S_OK);
    EXPECT_NE(transcoded.html.find("<style>xforms|input:invalid{}</style>"), std::string::npos)
        << transcoded.html;
}

// Builds nested entities: a0 is an 18-character text and each of a1 to a10 holds ten references to
// the level below, so &a10; alone would expand to 10^10 copies of a0, about 180 billion
// characters.
std::string EntityBomb()
{
    std::string bomb = "<!DOCTYPE html [<!ENTITY a0 \"laughing laughing \">";
    for (int level = 1; level <= 10; ++level) {
        std::string previous = "&a" + std::to_string(level - 1) + ";";
        std::string tenTimes;
        for (int i = 0; i < 10; ++i) tenTimes += previous;
        bomb += "<!ENTITY a" + std::to_string(level) + " \"" + tenTimes + "\">";
    }
    return bomb + "]><html><body>&a10;</body></html>";
}

// One large entity referenced many times: each reference is small, the
// whole grows with the square of the page.
std::string QuadraticEntityBomb()
{
    // 50 * 1024 = 51,200 characters per expansion, so 2000 references give about 102 million
    // characters from a page of roughly 80 KB.
    std::string page = "<!DOCTYPE html [<!ENTITY big \"" + std::string(50 * 1024, 'b') + "\">]><html><body>";
    // Odd indexes reference the entity in text, even ones in an attribute value, so both expansion
    // paths are covered.
    for (int i = 0; i < 2000; ++i) page += i % 2 ? "&big;" : "<p title='&big;'/>";
    return page + "</body></html>";
}

// A page the transcoder must refuse; only its name and bytes are needed.
struct BadPageCase {
    const char* name;
    std::string page;
};

class BadPages : public testing::TestWithParam<BadPageCase> {};

TEST_P(BadPages, AreNotHandedOut)
{
    Transcoded transcoded = Transcode(GetParam().page);
    // A refused page answers S_FALSE, not a failure code, and no output stream is handed out.
    EXPECT_EQ(transcoded.result, S_FALSE);
    EXPECT_FALSE(transcoded.handedOut);
}

// Covers empty input, XML errors, undeclared prefixes, content after the root and pages whose
// entity expansion grows too large.
const BadPageCase kBadPageCases[] = {
    {"Empty", ""},
    {"UnclosedTag", "<html><body><p>text</body></html>"},
    {"UndefinedPrefix", "<html><body><xf:input ref='a'/></body></html>"},
    {"BinaryJunk", std::string("\x00\x9f\xff<\x01>&\xfe\x80", 9)},
    {"TextAfterTheRoot", "<html/>junk"},
    {"EntityBomb", EntityBomb()},
    {"QuadraticEntityBomb", QuadraticEntityBomb()},
};

INSTANTIATE_TEST_SUITE_P(Table, BadPages, testing::ValuesIn(kBadPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the null-pointer answers and the order of checks: a parseable page with no output pointer
// gets E_POINTER, but an unparseable one gets S_FALSE.
TEST(Transcoder, NullStreamsAnswerEPointer)
{
    ComPtr<ITranscoder> transcoder = MakeObject<CTranscoder>();
    ComPtr<IStream> out;
    // A null input stream is refused before anything is read.
    EXPECT_EQ(transcoder->Rewrite(nullptr, 0, out.put()), E_POINTER);
    ComPtr<IStream> good = MakeObject<CMemoryStream>("<html/>");
    EXPECT_EQ(transcoder->Rewrite(good.get(), 7, nullptr), E_POINTER);
    // A page that does not parse is refused before the missing pointer matters.
    ComPtr<IStream> bad = MakeObject<CMemoryStream>("<html>");
    // The output pointer is only needed once the page has parsed, so the parse error is what gets
    // reported.
    EXPECT_EQ(transcoder->Rewrite(bad.get(), 6, nullptr), S_FALSE);
}

// Checks that one transcoder object can be reused: a failed page must leave no open state behind
// that changes the next page's output.
TEST(Transcoder, OneObjectTranscodesPageAfterPage)
{
    ComPtr<ITranscoder> transcoder = MakeObject<CTranscoder>();
    // A broken page leaves an instance, a script and a start tag open.
    ComPtr<IStream> broken = MakeObject<CMemoryStream>(
        std::string("<html xmlns:xf='http://www.w3.org/2002/xforms'><xf:instance><script>x<a"));
    ComPtr<IStream> out;
    // A length of 0 is passed here and on the next page; the second page is still rewritten in
    // full.
    EXPECT_EQ(transcoder->Rewrite(broken.get(), 0, out.put()), S_FALSE);
    ComPtr<IStream> in = MakeObject<CMemoryStream>(std::string("<html><p>a&lt;/p></p></html>"));
    ASSERT_EQ(transcoder->Rewrite(in.get(), 0, out.put()), S_OK);
    // Handed out ready to be read from its start.
    std::string html;
    // No seek before reading: the stream must already be positioned at its start.
    ASSERT_EQ(ReadToEnd(*out, html), S_OK);
    // Text is escaped on output, so the decoded a</p from the input is written as a&lt;/p&gt;.
    EXPECT_EQ(html, std::string(kByteOrderMark) + "<html" + kAddedDeclaration + "><p>a&lt;/p&gt;</p></html>");
}

// Checks that neither a general nor a parameter external entity pulls in the file's content; the
// reference is written through unexpanded.
TEST(Transcoder, ExternalEntitiesAreNotRead)
{
    TemporaryFolder folder("vqtranscoder");
    // The file holds a recognisable marker so any expansion would show in the output.
    std::string path = folder.write("secret", "SECRET-CONTENT");
    Transcoded transcoded =
        Transcode("<!DOCTYPE html [<!ENTITY ext SYSTEM \"file://" + path +
                  "\"><!ENTITY % pe SYSTEM \"file://" + path + "\"> %pe;]><html><body>&ext;</body></html>");
    // Removed before the checks so a failing expectation does not leave the file behind.
    std::remove(path.c_str());
    EXPECT_EQ(transcoded.result, S_OK);
    EXPECT_EQ(transcoded.html, "<html" + std::string(kAddedDeclaration) + "><body>&ext;</body></html>");
}

// Checks that a doctype system identifier and schema location attributes cause no request to the
// local server.
TEST(Transcoder, FetchesNothingThePageNames)
{
    TestHttpServer server;
    // Answers with a valid schema, so a fetch would succeed rather than fail silently.
    server.route("/", [](const TestHttpRequest&) {
        return TestHttpReply{.headers = {{"Content-Type", "application/xml"}},
                             .body = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>"};
    });
    Transcoded transcoded = Transcode("<!DOCTYPE html SYSTEM \"" + server.url("/x.dtd") +
                                      "\"><html xmlns='http://www.w3.org/1999/xhtml' "
                                      "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                      "xsi:schemaLocation='http://www.w3.org/1999/xhtml " +
                                      server.url("/x.xsd") + "' xsi:noNamespaceSchemaLocation='" +
                                      server.url("/y.xsd") + "'><body><p>a</p></body></html>");
    EXPECT_EQ(transcoded.result, S_OK);
    EXPECT_NE(transcoded.html.find("<body><p>a</p></body>"), std::string::npos) << transcoded.html;
    // An empty request list shows that no URL from the page was requested.
    EXPECT_TRUE(server.received().empty());
}

// UTF-16 input with its mark is read, and é and € come out as the UTF-8 bytes C3 A9 and E2 82 AC.
TEST(Transcoder, ReadsUtf16AndWritesUtf8)
{
    Transcoded transcoded = Transcode(Utf16LittleEndian(u"<html><p t='\u00e9'>\u00e9\u20ac</p></html>"));
    EXPECT_EQ(transcoded.result, S_OK);
    EXPECT_EQ(transcoded.html, "<html" + std::string(kAddedDeclaration) +
                                   "><p t=\"\xC3\xA9\">\xC3\xA9\xE2\x82\xAC</p></html>");
}

TEST(Transcoder, ReadsTheDeclaredEncodingEvenWhenItLies)
{
    // UTF-8 bytes under a Latin-1 declaration: each byte is read as a Latin-1
    // character and written again as UTF-8.
    Transcoded transcoded =
        Transcode("<?xml version='1.0' encoding='ISO-8859-1'?><html><p>\xC3\xA9</p></html>");
    EXPECT_EQ(transcoded.result, S_OK);
    // The two input bytes are read as two Latin-1 characters, and each is written as two UTF-8
    // bytes, giving four bytes in the output.
    EXPECT_EQ(transcoded.html, "<html" + std::string(kAddedDeclaration) + "><p>\xC3\x83\xC2\xA9</p></html>");
}

}  // namespace
