#include <gtest/gtest.h>

#include "engine/errors/MessageTable.h"

namespace {

TEST(MessageTable, TextsComeFromTheResourceWithTheirInserts)
{
    EXPECT_EQ(MessageTable::Format(106), "The model item properties created a circular reference");
    EXPECT_EQ(MessageTable::Format(107, {"readonly"}),
              "The <code>readonly</code> model item property was applied more than once on the same node");
    EXPECT_EQ(MessageTable::Format(1210, {"a.xsd: bad"}), "Invalid schema <code>a.xsd: bad</code>");
    EXPECT_EQ(MessageTable::Format(99999), "");
    EXPECT_EQ(MessageTable::Format(106, {}, 9999), "");
}

TEST(MessageTable, InsertsAreFilledInOrder)
{
    struct Case {
        const char* text;
        std::vector<std::string> inserts;
        const char* expected;
    };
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
