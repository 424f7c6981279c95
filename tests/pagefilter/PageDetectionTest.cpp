/*
 * Tests the text checks that decide how a page is filtered, and how PageText decodes page bytes.
 * The namespace check runs over a table of cases, each named in the test list. The processor and
 * engine-object checks are tried on single tags. The PageText tests check the encoding guess and
 * that encode writes the bytes back.
 */
#include <gtest/gtest.h>

#include "common/ElementFactoryClassId.h"
#include "pagefilter/filters/PageDetection.h"
#include "pagefilter/filters/PageText.h"

namespace {

using page_detection::CarriesEngineObject;
using page_detection::ReferencesProcessor;
using page_detection::UsesXFormsNamespace;

// The element factory's class id as text, used to build object tags.
const std::string kFactory(kElementFactoryClassIdText);

struct DetectionCase {
    const char* name;
    std::string text;
    bool utf16;
    bool expected;
};

class XFormsNamespaceDetection : public testing::TestWithParam<DetectionCase> {};

TEST_P(XFormsNamespaceDetection, MatchesTheDeclarationAsWritten)
{
    EXPECT_EQ(UsesXFormsNamespace(GetParam().text, GetParam().utf16), GetParam().expected);
}

// The lambda at the end makes each case's name its test's suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, XFormsNamespaceDetection,
    testing::Values(
        DetectionCase{"prefixed", "<html xmlns:xf=\"http://www.w3.org/2002/xforms\">", false, true},
        DetectionCase{"default", "<model xmlns='http://www.w3.org/2002/xforms'>", false, true},
        DetectionCase{"letterSAfterEquals", "<a xmlns:x=SS\"http://www.w3.org/2002/xforms\">", false, true},
        DetectionCase{"blankBeforeEquals", "<a xmlns:xf =\"http://www.w3.org/2002/xforms\">", false, true},
        DetectionCase{"blankAfterEquals", "<a xmlns:xf= \"http://www.w3.org/2002/xforms\">", false, false},
        DetectionCase{"blankOnBothSides", "<a xmlns = \"http://www.w3.org/2002/xforms\">", false, false},
        DetectionCase{"mixedQuotes", "<a xmlns:xf=\"http://www.w3.org/2002/xforms'>", false, false},
        DetectionCase{"emptyPrefix", "<a xmlns:=\"http://www.w3.org/2002/xforms\">", false, false},
        DetectionCase{"upperCase", "<a XMLNS:xf=\"http://www.w3.org/2002/xforms\">", false, false},
        DetectionCase{"otherNamespace", "<a xmlns:xf=\"http://www.w3.org/2002/xformsX\">", false, false},
        DetectionCase{"canvas", "<body><canvas id=c>", false, true},
        DetectionCase{"canvasInUtf16", "<body><canvas id=c>", true, false},
        DetectionCase{"afterNul", std::string("<p>\0</p><a xmlns:f='http://www.w3.org/2002/xforms'>", 51),
                      false, true},
        DetectionCase{"plainPage", "<html><head></head><body>xmlns:</body></html>", false, false}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return info.param.name; });

TEST(ProcessorReferences, NameTheFactoryOrTheOtherProcessor)
{
    // The factory's class id in an object tag counts, in any letter case.
    EXPECT_TRUE(ReferencesProcessor("<object classid=\"clsid:" + kFactory + "\" id=f>"));
    EXPECT_TRUE(ReferencesProcessor("<OBJECT CLASSID='CLSID:" + kFactory + "'>"));
    EXPECT_TRUE(ReferencesProcessor(std::string("<object classid=\"clsid:") +
                                    std::string(page_detection::kOtherProcessorClassId) + "\">"));
    EXPECT_TRUE(ReferencesProcessor("<script>p = " + std::string(page_detection::kOtherProcessorScript) +
                                    "();</script>"));
    // The other processor's GUID counts anywhere in the text.
    EXPECT_TRUE(ReferencesProcessor("id " + std::string(page_detection::kOtherProcessorGuid)));
    // Blanks around the equals sign stop the match, and an unlisted class id is not enough.
    EXPECT_FALSE(ReferencesProcessor("<object classid = \"clsid:" + kFactory + "\">"));
    EXPECT_FALSE(ReferencesProcessor("<object classid=\"clsid:00000000-0000-0000-0000-000000000000\">"));
}

TEST(EngineObject, NeedsTheObjectTagAndASpaceAfterTheClassId)
{
    // A blank after the closing quote is needed: the same tag with > right after the quote does
    // not count.
    EXPECT_TRUE(CarriesEngineObject("<object id=f classid=\"clsid:" + kFactory + "\" width=0>"));
    // Tag and attribute names match in any case, and a newline separates like a blank.
    EXPECT_TRUE(CarriesEngineObject("<Object\nid=f CLASSID='clsid:" + kFactory + "' >"));
    EXPECT_FALSE(CarriesEngineObject("<object classid=\"clsid:" + kFactory + "\">"));
    // Only an object tag counts, and the class id must come after its start.
    EXPECT_FALSE(CarriesEngineObject("<embed classid=\"clsid:" + kFactory + "\" >"));
    EXPECT_FALSE(CarriesEngineObject("classid=\"clsid:" + kFactory + "\" <object>"));
}

TEST(PageText, SingleByteTextStaysAsItIs)
{
    // Bytes above 0x7F, single or paired, are left as they are.
    const std::string bytes = "<p>caf\xe9 \xc3\xa9</p>";
    PageText page = PageText::Decode(bytes);
    EXPECT_FALSE(page.isUtf16());
    EXPECT_EQ(page.text(), bytes);
    EXPECT_EQ(page.encode(), bytes);
}

TEST(PageText, Utf16IsSearchedAsTextAndWrittenBackLittleEndianWithItsMark)
{
    // "<a>é😀" with a lone surrogate after it, big-endian with its mark.
    const std::string bigEndian("\xFE\xFF\0<\0a\0>\0\xE9\xD8\x3D\xDE\x00\xDC\x01", 16);
    PageText page = PageText::Decode(bigEndian);
    ASSERT_TRUE(page.isUtf16());
    // The text is UTF-8: the three ASCII characters, then é as two bytes; only these first five
    // bytes are checked.
    EXPECT_EQ(page.text().substr(0, 5), "<a>\xC3\xA9");
    const std::string littleEndian("\xFF\xFE<\0a\0>\0\xE9\0\x3D\xD8\x00\xDE\x01\xDC", 16);
    // encode writes UTF-16 little-endian with its mark, swapping each code unit's bytes and
    // keeping the pair and the lone surrogate.
    EXPECT_EQ(page.encode(), littleEndian);
    // Decoding the little-endian form and encoding it again gives the same bytes.
    EXPECT_EQ(PageText::Decode(littleEndian).encode(), littleEndian);
}

TEST(PageText, RecognisesUtf16WithoutAMarkAndKeepsAnOddLastByte)
{
    // Six characters, each followed by a zero byte, then one odd byte: 13 bytes in all.
    const std::string bytes("<\0h\0t\0m\0l\0>\0!", 13);
    PageText page = PageText::Decode(bytes);
    ASSERT_TRUE(page.isUtf16());
    // The odd byte is left out of the text but kept by encode, which puts the little-endian mark
    // in front.
    EXPECT_EQ(page.text(), "<html>");
    EXPECT_EQ(page.encode(), std::string("\xFF\xFE") + bytes);
}

}  // namespace
