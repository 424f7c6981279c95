/*
 * Feeds the parser malformed, deeply nested, huge, pathological and random inputs and checks that
 * it finishes with a sensible tree. Table cases compare against treeText, where element[children]
 * holds children, attributes sit in parentheses, text is quoted and comments keep their markup.
 * Deep cases check depth, serialisation, lookup, reparsing under an element and teardown at 100000
 * levels. The other tests bound the number of elements built, keep a huge attribute whole and
 * require that writing a tree out and parsing it again gives the same tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/html/HtmlParser.h"
#include "tests/host/html/TreeText.h"

namespace {

struct BadInputCase {
    std::string name;
    std::string input;
    std::string tree;
};

class ParserSurvivesBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(ParserSurvivesBadInput, AndBuildsWhatItCan)
{
    DomDocument document;
    HtmlParser::parseDocument(document, GetParam().input);
    EXPECT_EQ(treeText(document), GetParam().tree) << GetParam().input;
}

// Each case states the tree to expect. In MisnestedEndTagClosesThrough, </b> also closes i, so c
// lands after b. In TagMustStartWithLetter, <:a> stays text, </:a> becomes a comment and <b:> is
// an element. In InvalidUtf8Replaced, each of the three bad bytes gives its own U+FFFD.
const std::vector<BadInputCase> badInputs = {
    {"UnclosedElementsClosedAtEnd", "<div><span><x:a>text", "div[span[x:a[\"text\"]]]"},
    {"StrayEndTagsIgnored", "</div>a</x:b></p>b", "\"ab\""},
    {"EmptyEndTagIgnored", "a</>b", "\"ab\""},
    {"MisnestedEndTagClosesThrough", "<b><i>a</b>c</i>", "b[i[\"a\"]] \"c\""},
    {"UnfinishedStartTagDropped", "a<div class=\"x", "\"a\""},
    {"UnfinishedEndTagDropped", "<div>a</div", "div[\"a\"]"},
    {"UnfinishedCommentRunsToEnd", "a<!-- b", "\"a\" <!-- b-->"},
    {"UnfinishedScriptRunsToEnd", "<script>a<b", "script[\"a<b\"]"},
    {"UnfinishedInstructionDropped", "a<?IMPORT", "\"a\""},
    {"EndTagWithAttributes", "<div>a</div class=\"x\">b", "div[\"a\"] \"b\""},
    {"BogusEndTag", "a</ b>c", "\"a\" <!-- b--> \"c\""},
    {"LoneLessThanAtEnd", "a<", "\"a<\""},
    {"TagMustStartWithLetter", "<:a>x</:a><b:>y", "\"<:a>x\" <!--:a--> b:[\"y\"]"},
    {"SlashInsideTag", "<div / id=a/ >x", "div(id=a/)[\"x\"]"},
    {"NulBecomesReplacement", std::string("a\0b", 3), "\"a\uFFFDb\""},
    {"InvalidUtf8Replaced", "a\xFF\xC0\x80z", "\"a\uFFFD\uFFFD\uFFFDz\""},
    {"TruncatedUtf8Replaced", "a\xE2\x82", "\"a\uFFFD\uFFFD\""},
};
INSTANTIATE_TEST_SUITE_P(BadInputs, ParserSurvivesBadInput, testing::ValuesIn(badInputs),
                         [](const auto& info) { return info.param.name; });

std::string Repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    // Reserving up front keeps the 100000-fold repetitions from growing the buffer step by step.
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Names a0, a1 and so on are all distinct, so none can be dropped as a duplicate, unlike the
// repeated " b" input.
std::string ManyDistinctAttributes(int count)
{
    std::string attributes;
    for (int i = 0; i < count; ++i) attributes += " a" + std::to_string(i);
    return attributes;
}

// Follows only first children and counts the levels below root.
std::size_t DepthOfDeepestFirstChild(const DomNode& root)
{
    std::size_t depth = 0;
    for (const DomNode* node = root.firstChild(); node; node = node->firstChild()) ++depth;
    return depth;
}

constexpr std::size_t kDeepNesting = 100000;

struct DeepCase {
    std::string name;
    std::string piece;
};

class ParserSurvivesDeepNesting : public testing::TestWithParam<DeepCase> {};

// Building, walking, serialising and freeing a tree this deep must not use
// the call stack per level.
TEST_P(ParserSurvivesDeepNesting, BuildsSerialisesAndFreesIt)
{
    // The input is kDeepNesting open tags with a text x at the bottom.
    const std::string input = Repeated(GetParam().piece, kDeepNesting) + "x";
    auto document = std::make_unique<DomDocument>();
    HtmlParser::parseDocument(*document, input);
    EXPECT_EQ(DepthOfDeepestFirstChild(*document), kDeepNesting + 1);
    const std::string html = document->documentHTML();
    // The serialisation must start with the piece twice, so the first two levels are written just
    // as they were given.
    EXPECT_EQ(html.substr(0, GetParam().piece.size() * 2), GetParam().piece + GetParam().piece);
    EXPECT_EQ(document->getElementById("missing"), nullptr);
    DomElement* top = document->documentElement();
    // The same input is parsed again under the top element, which replaces its content and must
    // nest just as deeply.
    top->setInnerHTML(input);
    EXPECT_EQ(DepthOfDeepestFirstChild(*top), kDeepNesting + 1);
    // The document is freed inside the test, so a failure in freeing a tree this deep shows up as
    // this case.
    document.reset();
}

INSTANTIATE_TEST_SUITE_P(DeepNesting, ParserSurvivesDeepNesting,
                         testing::Values(DeepCase{"Divs", "<div>"}, DeepCase{"Prefixed", "<x:a>"},
                                         DeepCase{"Spans", "<span>"}),
                         [](const auto& info) { return info.param.name; });

TEST(ParserSurvivesBadInput, HugeAttribute)
{
    // A value of 4 MiB must come back whole.
    const std::string value(4 * 1024 * 1024, 'v');
    DomDocument document;
    HtmlParser::parseDocument(document, "<div title=\"" + value + "\">a</div>");
    EXPECT_EQ(document.documentElement()->getAttribute("title").size(), value.size());
}

// Inputs shaped to make a careless parser quadratic or endless still give a
// tree in which every element comes from a start tag of the input. (A parser
// that hangs on one is stopped by the test's time limit.)
TEST(ParserSurvivesBadInput, PathologicalInputsGiveSaneTrees)
{
    const std::vector<std::string> inputs = {
        "<p><button>" + Repeated("<span>", 50000) + Repeated("<div>", 50000),
        Repeated("<x:a>", 50000) + Repeated("<li>", 50000),
        Repeated("</div>", 200000),
        "<a" + Repeated(" b", 50000) + ">",
        "<a" + ManyDistinctAttributes(50000) + ">",
        Repeated("<", 300000),
        Repeated("&#", 300000),
        Repeated("<!", 300000),
    };
    for (const std::string& input : inputs) {
        DomDocument document;
        HtmlParser::parseDocument(document, input);
        std::size_t elements = 0;
        for (const DomNode* node = document.firstChild(); node; node = node->nextInTree(&document))
            if (node->isElement()) ++elements;
        // Each element needs a start tag, so the number of elements can be at most the number of
        // '<' in the input.
        EXPECT_LE(elements, static_cast<std::size_t>(std::count(input.begin(), input.end(), '<')))
            << input.substr(0, 40);
    }
}

// A U+FEFF character at the very start of the text (after a byte order mark)
// is written so that it does not read back as another byte order mark.
TEST(ParserSurvivesBadInput, ALeadingZeroWidthNoBreakSpaceSurvivesARoundTrip)
{
    DomDocument document;
    // The first three bytes are a byte order mark. The second U+FEFF is content, so it is written
    // as a character reference that reads back the same.
    HtmlParser::parseDocument(document,
                              "\xEF\xBB\xBF\xEF\xBB\xBF"
                              "a");
    const std::string html = document.documentHTML();
    EXPECT_EQ(html, "&#xFEFF;a");
    DomDocument reparsed;
    HtmlParser::parseDocument(reparsed, html);
    EXPECT_EQ(reparsed.documentHTML(), html);
}

// Junk parses to some tree; writing that tree out and parsing it again gives
// the same tree.
TEST(ParserSurvivesBadInput, BinaryJunkRoundTrips)
{
    // The fixed seed makes each run use the same 200 inputs of 4096 bytes, so a failure repeats.
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        std::string junk(4096, '\0');
        for (char& c : junk) c = static_cast<char>(random() % 256);
        DomDocument document;
        HtmlParser::parseDocument(document, junk);
        const std::string html = document.documentHTML();
        DomDocument reparsed;
        HtmlParser::parseDocument(reparsed, html);
        // The loop stops at the first mismatch and prints the written page that reparsed
        // differently.
        ASSERT_EQ(treeText(reparsed), treeText(document)) << html;
    }
}

}  // namespace
