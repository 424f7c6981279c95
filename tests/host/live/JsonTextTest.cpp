#include <gtest/gtest.h>

#include "host/live/JsonText.h"

namespace {

// One table row: `what` labels the failure message, and `quoted` is the whole expected output,
// enclosing quotes included.
struct QuotedCase {
    const char* what;
    std::string text;
    std::string quoted;
};

class JsonTextQuoted : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(JsonTextQuoted, WritesTextAsAJsonStringASocketAndAScriptElementCanCarry)
{
    EXPECT_EQ(json_text::Quoted(GetParam().text), GetParam().quoted) << GetParam().what;
}

// In the malformed cases each bad byte becomes one replacement character: the three-byte encoded
// surrogate gives three, and the two-byte tail cut short gives two.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextQuoted,
    ::testing::Values(
        QuotedCase{"plain", "abc", "\"abc\""}, QuotedCase{"empty", "", "\"\""},
        QuotedCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        QuotedCase{"line ends and tab", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
        QuotedCase{"other control characters", std::string("a\x01\x1f", 3) + std::string(1, '\0'),
                   "\"a\\u0001\\u001f\\u0000\""},
        QuotedCase{"a script end tag cannot close the script", "</script>", "\"\\u003c/script>\""},
        QuotedCase{"UTF-8 kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                   "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        QuotedCase{"a stray continuation byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
        QuotedCase{"a Latin-1 byte", "caf\xE9", "\"caf\xEF\xBF\xBD\""},
        QuotedCase{"an overlong encoding", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        QuotedCase{"an encoded surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        QuotedCase{"a sequence cut short at the end", "ab\xE2\x82", "\"ab\xEF\xBF\xBD\xEF\xBF\xBD\""}));

}  // namespace
