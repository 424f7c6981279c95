/*
 * Checks HtmlInputDecoder::toUtf8 against a table of page bytes, one parameterised test per row,
 * named by the row's name. Plain UTF-8 passes through and loses its byte order mark. UTF-16 in
 * either byte order is recognised by its mark and turned into UTF-8. Malformed input becomes
 * U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/html/HtmlInputDecoder.h"

namespace {

struct DecodeCase {
    std::string name;
    std::string bytes;
    std::string utf8;
};

class DecoderGivesUtf8 : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecoderGivesUtf8, FromThePageBytes)
{
    EXPECT_EQ(HtmlInputDecoder::toUtf8(GetParam().bytes), GetParam().utf8);
}

// Rows holding zero bytes are built with an explicit length, because a literal would end at the
// first zero. In the odd-length row the last byte cannot form a unit, so it becomes U+FFFD.
const std::vector<DecodeCase> decodeCases = {
    {"PlainUtf8", "<p>é</p>", "<p>é</p>"},
    {"Utf8MarkDropped", "\xEF\xBB\xBF<p>", "<p>"},
    {"Utf16LittleEndian", std::string("\xFF\xFE<\0p\0\xE9\0", 8), "<pé"},
    {"Utf16BigEndian", std::string("\xFE\xFF\0<\0p\x20\xAC", 8), "<p€"},
    {"Utf16SurrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\U0001F600"},
    {"Utf16LoneSurrogate",
     std::string("\xFF\xFE\x3D\xD8"
                 "a\0",
                 6),
     "\uFFFDa"},
    {"Utf16OddByteAtEnd",
     std::string("\xFF\xFE"
                 "a\0b",
                 5),
     "a\uFFFD"},
    {"OverlongUtf8Replaced", "\xC0\xAF", "\uFFFD\uFFFD"},
    {"EncodedSurrogateReplaced", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    {"FourByteKept", "\xF0\x9F\x98\x80", "\U0001F600"},
};
INSTANTIATE_TEST_SUITE_P(Encodings, DecoderGivesUtf8, testing::ValuesIn(decodeCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
