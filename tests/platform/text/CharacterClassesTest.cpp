/*
 * Checks the four white space predicates against a table of characters and checks the Trim and
 * IsAllOf helpers that take one of them as a parameter. Each table row gives a character and
 * whether XML, HTML, CSS and HTTP count it as white space.
 */
#include <gtest/gtest.h>

#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;

// Each standard's white space differs exactly at form feed and at what is not white space at all.
TEST(CharacterClassesTest, EachClassHoldsItsStandardsCharacters)
{
    // One character with the expected answer of each predicate, in the order the loop checks them.
    struct Case {
        char c;
        bool xml, html, css, http;
    };
    const Case cases[] = {
        {' ', true, true, true, true},        {'\t', true, true, true, true},
        {'\n', true, true, true, true},       {'\r', true, true, true, true},
        {'\f', false, true, true, false},     {'\v', false, false, false, false},
        {'\0', false, false, false, false},   {'a', false, false, false, false},
        {'\xA0', false, false, false, false},
    };
    for (const Case& item : cases) {
        // The cast through unsigned char makes high characters trace as 0 to 255 rather than as
        // negative numbers.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(item.c)));
        EXPECT_EQ(IsXmlWhitespace(item.c), item.xml);
        EXPECT_EQ(IsHtmlWhitespace(item.c), item.html);
        EXPECT_EQ(IsCssWhitespace(item.c), item.css);
        EXPECT_EQ(IsHttpWhitespace(item.c), item.http);
    }
}

TEST(CharacterClassesTest, TrimTakesTheClassFromBothEndsOnly)
{
    EXPECT_EQ(Trim(" \t a b \r\n", IsXmlWhitespace), "a b");
    // Form feed is not XML white space, so trimming with that class leaves the text unchanged,
    // while the HTML class strips it.
    EXPECT_EQ(Trim("\fa\f", IsXmlWhitespace), "\fa\f");
    EXPECT_EQ(Trim("\fa\f", IsHtmlWhitespace), "a");
    EXPECT_EQ(Trim(" \n ", IsXmlWhitespace), "");
    EXPECT_EQ(Trim("", IsXmlWhitespace), "");
}

TEST(CharacterClassesTest, IsAllOfHoldsForEmptyAndBlankTextOnly)
{
    // Empty text passes because no character in it fails the predicate.
    EXPECT_TRUE(IsAllOf("", IsXmlWhitespace));
    EXPECT_TRUE(IsAllOf(" \t\r\n", IsXmlWhitespace));
    EXPECT_FALSE(IsAllOf(" x ", IsXmlWhitespace));
    EXPECT_FALSE(IsAllOf("\f", IsXmlWhitespace));
}

}  // namespace
