// Speed of the page filter's text work. The XHTML transcoder runs on the
// largest form of the test suite and on a synthetic form page of about 5 MB,
// each beside a bare libxml2 SAX2 parse of the same bytes (handlers that do
// nothing) in the same run, so that the two can be compared. The style sheet
// rewriting runs on about 1 MB of XForms selectors. Throughput is reported as
// bytes/s of input.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pagefilter/css/CssRewriter.h"
#include "pagefilter/transcoder/CTranscoder.h"
#include "platform/com/CMemoryStream.h"

namespace {

// Both sizes are lower bounds. A generator stops after the first append that reaches its size, so
// the result runs over by less than one appended piece.
constexpr std::size_t kSyntheticPageSize = 5 * 1024 * 1024;
constexpr std::size_t kStyleSheetSize = 1024 * 1024;

// The largest page of the test suite's forms, or "" when they are not there.
std::string ReadLargestTestForm()
{
    std::error_code error;
    std::filesystem::path largest;
    std::uintmax_t largestSize = 0;
    // The error_code overload means a forms directory that cannot be opened yields an empty loop
    // instead of an exception, and the function then returns "".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VQ_TEST_FORMS, error)) {
        // Only .xhtml files that are strictly larger replace the current pick, so of two files of
        // equal size the one met first is kept.
        if (entry.path().extension() != ".xhtml" || entry.file_size() <= largestSize) continue;
        largest = entry.path();
        largestSize = entry.file_size();
    }
    if (largest.empty()) return "";
    // Binary mode hands the file's bytes to the transcoder unchanged.
    std::ifstream file(largest, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const std::string& LargestTestForm()
{
    // The file is read once, on first use, and shared by the transcoding and bare-parse
    // benchmarks.
    static const std::string page = ReadLargestTestForm();
    return page;
}

std::string InstanceItem(const std::string& n)
{
    // Each item carries an escaped ampersand and an xml:space="preserve" element with leading and
    // trailing spaces.
    return "<item id=\"i" + n + "\"><name>Item " + n + " &amp; sons</name><qty>" + n + "</qty><price>" + n +
           ".99</price><note xml:space=\"preserve\">  kept  </note></item>\n";
}

std::string FormSection(const std::string& n)
{
    // Each section mixes HTML text with a character reference and escaped less-than, prefixed
    // controls with labels and hints, and a repeat whose nodeset holds an escaped &gt;. An
    // ev:event attribute sits on a delete action. n keeps the ids and item indexes distinct.
    return "<div class=\"section\" id=\"s" + n + "\"><h2>Section " + n +
           "</h2><p>Some text with <b>bold</b> &amp; <i>italic</i> words&#160;here, and 1 &lt; 2.</p>"
           "<xf:input ref=\"item[" +
           n +
           "]/name\" incremental=\"true\"><xf:label>Name</xf:label>"
           "<xf:hint>The name of item " +
           n +
           "</xf:hint></xf:input>"
           "<xf:output ref=\"item[" +
           n +
           "]/price\"><xf:label>Price</xf:label></xf:output>"
           "<xf:repeat id=\"r" +
           n + "\" nodeset=\"item[qty &gt; " + n +
           "]\"><xf:output ref=\"name\"/>"
           "<xf:trigger><xf:label>Remove</xf:label><xf:delete ev:event=\"DOMActivate\" nodeset=\".\"/>"
           "</xf:trigger></xf:repeat></div>\n";
}

// An XForms page: a model whose instance has many items, then sections of
// HTML text and form controls, up to about 5 MB.
std::string MakeSyntheticFormPage()
{
    std::string page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xf=\"http://www.w3.org/2002/xforms\" "
        "xmlns:ev=\"http://www.w3.org/2001/xml-events\">\n<head><title>Orders</title>\n"
        "<style type=\"text/css\">@namespace xf url(http://www.w3.org/2002/xforms);\n"
        "xf|input:invalid { background: #fdd }\nxf|output::value { font-weight: bold }</style>\n"
        "<script type=\"text/javascript\">function total(a, b) { return a &lt; b ? b : a; }</script>\n"
        "<xf:model id=\"orders\"><xf:instance><orders xmlns=\"\">\n";
    // Instance items fill about the first third of the target, roughly 1.7 MB. Form sections then
    // fill the rest up to 5 MB.
    for (int item = 0; page.size() < kSyntheticPageSize / 3; ++item)
        page += InstanceItem(std::to_string(item));
    page +=
        "</orders></xf:instance><xf:bind nodeset=\"item/qty\" type=\"integer\"/></xf:model></head>\n<body>\n";
    for (int section = 0; page.size() < kSyntheticPageSize; ++section)
        page += FormSection(std::to_string(section));
    return page + "</body></html>\n";
}

const std::string& SyntheticFormPage()
{
    // The page is built once and shared by the two synthetic-page benchmarks.
    static const std::string page = MakeSyntheticFormPage();
    return page;
}

std::string MakeStyleSheet()
{
    // After the namespace rule, each rule group mixes xf| selectors with pseudo-classes and
    // pseudo-elements alongside plain HTML selectors. n makes every group's ids and classes
    // distinct.
    std::string sheet = "@namespace xf url(\"http://www.w3.org/2002/xforms\");\n";
    for (int rule = 0; sheet.size() < kStyleSheetSize; ++rule) {
        const std::string n = std::to_string(rule);
        sheet +=
            "#form" + n + " xf|input:invalid, xf|secret:read-only .x" + n +
            " { color: red; border: 1px solid #c00 }\nxf|output::value, xf|repeat::repeat-item:enabled > p { "
            "margin: 0 }\ndiv.section" +
            n + " p:hover a:visited { text-decoration: underline }\n";
    }
    return sheet;
}

void TranscodePage(benchmark::State& state, const std::string& page)
{
    // An empty page (no test forms found) skips the benchmark with the directory named in its
    // message.
    if (page.empty()) return state.SkipWithError("the test suite's forms are not in " VQ_TEST_FORMS);
    // The input stream is made once and passed to every iteration's Rewrite together with the
    // page's length.
    ComPtr<IStream> in = MakeObject<CMemoryStream>(page);
    for (auto _ : state) {
        // A new transcoder per iteration puts its construction inside the timing.
        ComPtr<ITranscoder> transcoder = MakeObject<CTranscoder>();
        ComPtr<IStream> out;
        // A transcoding failure ends the benchmark at once instead of timing failed runs.
        if (transcoder->Rewrite(in.get(), static_cast<ULONG>(page.size()), out.put()) != S_OK)
            return state.SkipWithError("the page does not transcode");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void IgnoreStartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                        const xmlChar**)
{
}
void IgnoreEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void IgnoreCharacters(void*, const xmlChar*, int) {}

// libxml2's SAX2 parser with handlers that do nothing: the floor under any
// SAX-based transcoding of the same bytes.
void ParseWithBareLibxml2(benchmark::State& state, const std::string& page)
{
    if (page.empty()) return state.SkipWithError("the test suite's forms are not in " VQ_TEST_FORMS);
    // Value-initialising the handler leaves every other callback null. XML_SAX2_MAGIC makes
    // libxml2 call the namespace-aware startElementNs and endElementNs.
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = IgnoreStartElement;
    handler.endElementNs = IgnoreEndElement;
    handler.characters = IgnoreCharacters;
    for (auto _ : state) {
        // A nonzero return is a parse error. No user data is passed, since the handlers ignore it.
        if (xmlSAXUserParseMemory(&handler, nullptr, page.data(), static_cast<int>(page.size())) != 0)
            return state.SkipWithError("the page does not parse");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void TranscodeTestForm(benchmark::State& state)
{
    TranscodePage(state, LargestTestForm());
}
BENCHMARK(TranscodeTestForm);

void ParseTestFormWithBareLibxml2(benchmark::State& state)
{
    ParseWithBareLibxml2(state, LargestTestForm());
}
BENCHMARK(ParseTestFormWithBareLibxml2);

void TranscodeSyntheticPage(benchmark::State& state)
{
    TranscodePage(state, SyntheticFormPage());
}
BENCHMARK(TranscodeSyntheticPage)->Unit(benchmark::kMillisecond);

void ParseSyntheticPageWithBareLibxml2(benchmark::State& state)
{
    ParseWithBareLibxml2(state, SyntheticFormPage());
}
BENCHMARK(ParseSyntheticPageWithBareLibxml2)->Unit(benchmark::kMillisecond);

void RewriteStyleSheet(benchmark::State& state)
{
    const std::string sheet = MakeStyleSheet();
    // The rewritten text is kept observable, so the rewrite is not optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(css_rewriter::RewriteCSSText(sheet));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet.size()));
}
BENCHMARK(RewriteStyleSheet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
