// Parse speed of the page parser: a page of about 1 MB parsed into a tree,
// beside libxml2's HTML parser reading the same text in the same run, and
// innerHTML set to a table of 1,000 rows. Throughput is reported as bytes/s.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <string>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/html/HtmlParser.h"

namespace {

// A form page as the transcoder writes them: a head with the behaviour
// import and a script, then repeated sections of HTML and prefixed elements.
std::string PageOfAboutOneMegabyte()
{
    std::string page =
        "<!DOCTYPE html><html xmlns:xforms=\"http://www.w3.org/2002/xforms\"><head>"
        "<?IMPORT namespace=\"XFORMS\" implementation=\"#default#vqforms\"?>"
        "<title>Order form</title><script>function f(a, b) { return a < b && b > 0; }</script></head><body>";
    for (int section = 0; page.size() < 1024 * 1024; ++section) {
        const std::string n = std::to_string(section);
        page += "<div class=\"section\" id=\"s" + n + "\"><h2>Section " + n +
                " &amp; more</h2><p>Some text with <b>bold</b> and <i>italic</i> words&nbsp;here.<br>"
                "<xforms:input ref=\"item[" +
                n +
                "]/name\"><xforms:label>Name</xforms:label></xforms:input>"
                "<xforms:select1 ref=\"choice\" "
                "appearance=\"minimal\"><xforms:item><xforms:label>A</xforms:label>"
                "<xforms:value>a</xforms:value></xforms:item></xforms:select1>"
                "<table><tr><td>1<td>2</tr><tr><td>3<td>4</table><ul><li>one<li>two</ul>"
                "<!-- section " +
                n + " --></div>\n";
    }
    return page + "</body></html>";
}

std::string TableRows(int rows)
{
    std::string html;
    for (int row = 0; row < rows; ++row) {
        const std::string n = std::to_string(row);
        html += "<tr id=\"r" + n + "\"><td class=\"c\">" + n + "</td><td><span>item " + n +
                "</span></td><td><input type=\"text\" value=\"v" + n + "\"></td></tr>";
    }
    return html;
}

// The page is built once, outside the timed loop, so only parsing is measured. Each iteration's
// DomDocument is destroyed at the end of its loop body, so tearing down the tree is part of each
// timed iteration.
void ParsePage(benchmark::State& state)
{
    const std::string page = PageOfAboutOneMegabyte();
    for (auto _ : state) {
        DomDocument document;
        HtmlParser::parseDocument(document, page);
        // Reading the first child keeps the parse and its tree observable, so the call is not
        // optimised away.
        benchmark::DoNotOptimize(document.firstChild());
    }
    // The byte count is every iteration's input, so the reported rate is bytes of page text per
    // second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(ParsePage)->Unit(benchmark::kMillisecond);

void ParsePageWithLibxml2(benchmark::State& state)
{
    const std::string page = PageOfAboutOneMegabyte();
    for (auto _ : state) {
        // Errors, warnings and network access are switched off and the encoding is given as UTF-8.
        // The size is narrowed to int, which a page of about 1 MB fits.
        htmlDocPtr document = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                             HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(document);
        // The tree is freed inside the loop, as in ParsePage, so both runs time parsing plus
        // teardown.
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(ParsePageWithLibxml2)->Unit(benchmark::kMillisecond);

void SetInnerHtmlOfTable(benchmark::State& state)
{
    const std::string rows = TableRows(1000);
    DomDocument document;
    // The table is parsed once. Each iteration then replaces its whole content with the same 1,000
    // rows.
    HtmlParser::parseDocument(document, "<html><body><table id=\"t\"></table></body></html>");
    DomElement* table = document.getElementById("t");
    for (auto _ : state) {
        table->setInnerHTML(rows);
        // Draining the change log each time keeps entries from piling up across iterations. The
        // cost of recording and taking them stays inside the timing.
        document.changeLog().takeEntries();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(SetInnerHtmlOfTable)->Unit(benchmark::kMillisecond);

void SetInnerHtmlOfTableWithoutChangeLog(benchmark::State& state)
{
    const std::string rows = TableRows(1000);
    DomDocument document;
    HtmlParser::parseDocument(document, "<html><body><table id=\"t\"></table></body></html>");
    // This is the same work as SetInnerHtmlOfTable with recording off. The gap between the two is
    // what the change log costs.
    document.changeLog().setRecording(false);
    DomElement* table = document.getElementById("t");
    for (auto _ : state) table->setInnerHTML(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(SetInnerHtmlOfTableWithoutChangeLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
