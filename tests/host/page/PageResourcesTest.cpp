/*
 * Checks CssImports::find against many @import spellings. Also checks that a page loaded from a
 * file URL reads its linked sheets and the imports in its style blocks, and reports an unreadable
 * sheet through loaded.messages.
 */
#include <gtest/gtest.h>

#include "host/css/CssImports.h"
#include "tests/host/page/PageTestSupport.h"

namespace {

struct ImportCase {
    const char* css;
    std::vector<std::string> expected;
};

TEST(CssImports, FindsTheTargetsOfImportRulesInEveryWrittenForm)
{
    // Covers url() with quotes, with spaces and bare, a quoted target followed by media, and an
    // upper-case keyword. Imports inside comments and strings do not count, a bare @import yields
    // nothing, and an unclosed url() still yields its target.
    const std::vector<ImportCase> cases{
        {R"(@import url("a.css"); @import url( b.css ); @import 'c.css' screen;)",
         {"a.css", "b.css", "c.css"}},
        {R"(@IMPORT "d.css";)", {"d.css"}},
        {R"(/* @import "no.css"; */ p { content: "@import 'no.css'" } @import "yes.css";)", {"yes.css"}},
        {"@import", {}},
        {"@import url(unclosed", {"unclosed"}},
        {"p { color: red }", {}},
    };
    for (const ImportCase& test : cases) EXPECT_EQ(CssImports::find(test.css), test.expected) << test.css;
}

TEST(PageResources, LinkedSheetsAndTheirImportsAreReadOnceEachInOrder)
{
    const std::string folder = std::string(VQ_TEST_DATA) + "/pages/";
    // Relative hrefs resolve against the page URL in the data folder. "STYLESHEET" is still
    // treated as a sheet, since it produces the gone.css message. The two readable sheets arrive
    // in document order, and the missing one adds a single message.
    LoadedPage loaded(
        R"(<html><head><link rel="stylesheet" href="linked.css"><link rel="STYLESHEET" href="gone.css">)"
        R"(<style>@import "imported.css";</style></head><body></body></html>)",
        "file://" + folder + "page.html");
    const auto& sheets = loaded.page->styleSheets();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_NE(sheets[0].url.find("linked.css"), std::string::npos);
    EXPECT_NE(sheets[0].text.find("color: red"), std::string::npos);
    EXPECT_NE(sheets[1].url.find("imported.css"), std::string::npos);
    ASSERT_EQ(loaded.messages.size(), 1u);
    EXPECT_NE(loaded.messages[0].find("cannot read style sheet"), std::string::npos);
    EXPECT_NE(loaded.messages[0].find("gone.css"), std::string::npos);
}

}  // namespace
