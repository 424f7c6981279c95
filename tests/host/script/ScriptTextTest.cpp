#include <gtest/gtest.h>

#include "host/script/ScriptText.h"

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(ScriptText, Utf8BecomesCesu8)
{
    const struct {
        std::string utf8;
        std::string script;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9", "\xC3\xA9"},                                // é, two bytes either way
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},                        // €, three bytes either way
        {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},        // 😀 as the surrogates D83D DE00
        {"a\xFF!", std::string("a") + kReplacement + "!"},       // not a lead byte
        {"a\xC3", std::string("a") + kReplacement},              // cut short
        {"\xC0\xAF", std::string(kReplacement) + kReplacement},  // overlong
        {"\xED\xA0\x80", kReplacement},                          // an encoded surrogate is not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptText::ToScript(c.utf8), c.script) << c.utf8;
}

TEST(ScriptText, Cesu8BecomesUtf8)
{
    const struct {
        std::string script;
        std::string utf8;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},                        // a surrogate pair
        {"\xED\xA0\xBDx", std::string(kReplacement) + "x"},                      // a high surrogate alone
        {"\xED\xB8\x80", kReplacement},                                          // a low surrogate alone
        {"\xED\xB8\x80\xED\xA0\xBD", std::string(kReplacement) + kReplacement},  // in the wrong order
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                                // already four bytes
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptText::FromScript(c.script), c.utf8) << c.script;
}

}  // namespace
