/*
 * Tests MessageTable: Format looks up a message's text by number and fills its %n inserts,
 * FormatHtml does the same but escapes the inserts for HTML, and FillInserts does the substitution
 * on its own. An unknown number gives an empty string.
 */
#include <gtest/gtest.h>

#include "engine/errors/MessageTable.h"

namespace {

TEST(MessageTable, TextsComeFromTheResourceWithTheirInserts)
{
    EXPECT_EQ(MessageTable::Format(106), "The model item properties created a circular reference");
    EXPECT_EQ(MessageTable::Format(107, {"readonly"}),
              "The <code>readonly</code> model item property was applied more than once on the same node");
    EXPECT_EQ(MessageTable::Format(1210, {"a.xsd: bad"}), "Invalid schema <code>a.xsd: bad</code>");
    // An unknown number gives an empty string rather than failing.
    EXPECT_EQ(MessageTable::Format(99999), "");
    // A known number with a third argument of 9999 also gives an empty string.
    EXPECT_EQ(MessageTable::Format(106, {}, 9999), "");
}

// Every message the engine raises, word for word, with "X" for each insert.
TEST(MessageTable, EveryNumberHasItsText)
{
    // Three X inserts are enough for every message; a text with fewer placeholders leaves the
    // extra inserts unused.
    const std::vector<std::pair<int, std::string>> cases{
        {101, "Could not load schema from <code>X</code>"},
        {103, "Inline instance had error <code>X</code>"},
        {104, "XPath error <code>X</code> in attribute <code>X</code> with expression <code>X</code>"},
        {106, "The model item properties created a circular reference"},
        {107, "The <code>X</code> model item property was applied more than once on the same node"},
        {111,
         "The bind ID <code>X</code> did not point to a <code>&lt;xforms:bind/></code> element or no element "
         "with that ID exist"},
        {113, "A valid model could not be found"},
        {1210, "Invalid schema <code>X</code>"},
        {1211,
         "The submission ID <code>X</code> did not point to a submission element or no element with that ID "
         "exist"},
        {1212, "Nodeset binding failed"},
        {1213,
         "The repeat IDREF <code>X</code> did not point to a repeat element or no element with that ID "
         "exist"},
        {1214,
         "The case IDREF <code>X</code> did not point to a case element or no element with that ID exist"},
        {1215, "The function <code>X</code> that the model's functions attribute lists is not available"},
    };
    // Compares each text word for word, so any change to the resource texts must be made here too.
    for (const auto& [number, text] : cases) EXPECT_EQ(MessageTable::Format(number, {"X", "X", "X"}), text);
}

// The texts are HTML; inserts from the page are escaped so that they show
// as written and never become markup.
TEST(MessageTable, HtmlInsertsAreEscaped)
{
    EXPECT_EQ(MessageTable::FormatHtml(111, {"<img src=x onerror=alert(1)>"}),
              "The bind ID <code>&lt;img src=x onerror=alert(1)&gt;</code> did not point to a "
              "<code>&lt;xforms:bind/></code> element or no element with that ID exist");
    EXPECT_EQ(MessageTable::FormatHtml(104, {"a & b", "x\"y", "'q'"}),
              "XPath error <code>a &amp; b</code> in attribute <code>x&quot;y</code> with expression "
              "<code>&#39;q&#39;</code>");
    // An insert that itself reads %1 is not substituted again.
    EXPECT_EQ(MessageTable::FormatHtml(101, {"%1"}), "Could not load schema from <code>%1</code>");
}

TEST(MessageTable, InsertsAreFilledInOrder)
{
    struct Case {
        const char* text;
        std::vector<std::string> inserts;
        const char* expected;
    };
    // The cases cover placeholders in order, placeholders reversed, a placeholder with no insert
    // (which vanishes), %% becoming one %, a lone trailing % staying as it is, and inserted text
    // that is not scanned again.
    const std::vector<Case> cases{
        {"%1 in %2 with %3", {"a", "b", "c"}, "a in b with c"},
        {"%2%1", {"x", "y"}, "yx"},
        {"missing %2", {"x"}, "missing "},
        {"100%% sure, 50% off", {}, "100% sure, 50% off"},
        {"ends with %", {}, "ends with %"},
        {"%1", {"%2"}, "%2"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageTable::FillInserts(c.text, c.inserts), c.expected) << c.text;
}

}  // namespace
