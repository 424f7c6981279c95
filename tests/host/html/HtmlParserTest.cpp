/*
 * Checks HtmlParser::parseDocument by parsing each input into a fresh DomDocument and comparing
 * treeText of the result with the expected tree. Three tables run through one parameterised test.
 * Separate tests cover the doctype and literal tags. The tables cover prefixed elements and their
 * namespaces, HTML nesting rules and raw text, and text, entity and attribute handling. A failing
 * row prints its input so it can be found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/html/HtmlParser.h"
#include "tests/host/html/TreeText.h"

namespace {

// The name becomes the gtest case name, so it must be a valid identifier and unique within its
// table. The tree uses the notation described with treeText.
struct ParseCase {
    std::string name;
    std::string input;
    std::string tree;
};

// Each call parses into its own document, so no declared prefix or literal tag carries over from
// one row to the next.
std::string ParsedTree(const std::string& input)
{
    DomDocument document;
    HtmlParser::parseDocument(document, input);
    return treeText(document);
}

class ParserBuildsTree : public testing::TestWithParam<ParseCase> {};

TEST_P(ParserBuildsTree, AsTheRulesSay)
{
    EXPECT_EQ(ParsedTree(GetParam().input), GetParam().tree) << GetParam().input;
}

// In these rows a prefixed name keeps its case as written. It gets a namespace URI from an
// xmlns:prefix declaration on itself or an open ancestor, or from an xml:namespace instruction,
// and the nearest declaration wins. Prefixes match without regard to case. Such an element ends at
// its own end tag, at a self-closing slash, or at an enclosing element's end tag, and HTML's
// implied end tags such as the paragraph's leave it alone.
const std::vector<ParseCase> prefixedElements = {
    {"NamespaceFromHtmlElement",
     R"(<html xmlns:xforms="http://www.w3.org/2002/xforms"><xforms:input ref="a"/></html>)",
     "html(xmlns:xforms=http://www.w3.org/2002/xforms)[xforms:input{http://www.w3.org/2002/xforms}(ref=a)]"},
    {"NamespaceOnItself", R"(<x:a xmlns:x="urn:x"/>)", "x:a{urn:x}(xmlns:x=urn:x)"},
    {"InnermostDeclarationWins", R"(<div xmlns:x="urn:1"><span xmlns:x="urn:2"><x:a/></span><x:b/></div>)",
     "div(xmlns:x=urn:1)[span(xmlns:x=urn:2)[x:a{urn:2}] x:b{urn:1}]"},
    {"PrefixMatchIgnoresCase", R"(<div xmlns:XF="urn:x"><xf:a/></div>)", "div(xmlns:XF=urn:x)[xf:a{urn:x}]"},
    {"UndeclaredPrefixHasNoNamespace", "<q:a/>", "q:a"},
    {"DeclarationEndsWithItsElement", R"(<div xmlns:x="urn:x"></div><x:a/>)", "div(xmlns:x=urn:x) x:a"},
    {"SelfClosedIsEmpty", "<x:a/>text", "x:a \"text\""},
    {"OpenTakesContentToEndTag", "<x:a>in<x:b>deep</x:b></x:a>out", "x:a[\"in\" x:b[\"deep\"]] \"out\""},
    {"EndTagIgnoresCase", "<X:Group>a</x:GROUP>b", "X:Group[\"a\"] \"b\""},
    {"KeepsPrefixAndLocalNameAsWritten", "<XForms:Input/>", "XForms:Input"},
    {"DoesNotCloseParagraph", "<p>a<x:a>b</x:a>c</p>", "p[\"a\" x:a[\"b\"] \"c\"]"},
    {"BlockInsideIsNotReNested", "<p>a<x:group><div>b</div></x:group>c</p>",
     "p[\"a\" x:group[div[\"b\"]] \"c\"]"},
    {"ListItemInsideStaysInside", "<ul><li>a<x:repeat><li>b</li></x:repeat></ul>",
     "ul[li[\"a\" x:repeat[li[\"b\"]]]]"},
    {"NestsInsideEachOther", "<x:a><y:b><x:c/></y:b></x:a>", "x:a[y:b[x:c]]"},
    {"PrefixedAttributesKept", R"(<x:a ev:event="DOMActivate" XMLNS:ev="urn:ev"/>)",
     "x:a(ev:event=DOMActivate,XMLNS:ev=urn:ev)"},
    {"NamespaceInstructionDeclaresPrefix",
     R"(<?xml:namespace prefix = xforms ns = "urn:xf" /><xforms:input/>)", "xforms:input{urn:xf}"},
    {"ElementEndTagClosesUnclosedPrefixed", "<div><x:a>b</div>c", "div[x:a[\"b\"]] \"c\""},
};
// Each table has its own instantiation prefix, so row names only need to be unique within their
// table.
INSTANTIATE_TEST_SUITE_P(PrefixedElements, ParserBuildsTree, testing::ValuesIn(prefixedElements),
                         [](const auto& info) { return info.param.name; });

// HTML names are lower-cased. Void elements take no content. Implied end tags close p, li, dt, dd,
// option, td and tr, but a p stays open around a button. Raw-text elements keep their content up
// to a case-insensitive end tag. In ParagraphClosedByBlock, the div closes the open p and each
// later p closes the one before, which gives four siblings.
const std::vector<ParseCase> htmlElements = {
    {"VoidElementsTakeNoContent", "<br>a<img src=x>b<input type=text>c<hr>",
     "br \"a\" img(src=x) \"b\" input(type=text) \"c\" hr"},
    {"SelfClosedVoidElement", "<input type='text'/><b>x</b>", "input(type=text) b[\"x\"]"},
    {"TagNamesLowerCased", "<DIV><SPAN>a</span></Div>", "div[span[\"a\"]]"},
    {"ParagraphClosedByBlock", "<p>a<div>b</div><p>c<p>d", "p[\"a\"] div[\"b\"] p[\"c\"] p[\"d\"]"},
    {"ParagraphClosedByHeading", "<p>a<h1>b</h1>", "p[\"a\"] h1[\"b\"]"},
    {"ParagraphInsideButtonKept", "<p><button><div>a</div></button></p>", "p[button[div[\"a\"]]]"},
    {"ListItemClosedByListItem", "<ul><li>a<li>b</ul>", "ul[li[\"a\"] li[\"b\"]]"},
    {"NestedListKeepsItsItems", "<ul><li>a<ul><li>b</ul><li>c</ul>", "ul[li[\"a\" ul[li[\"b\"]]] li[\"c\"]]"},
    {"DefinitionTermsClose", "<dl><dt>a<dd>b<dt>c</dl>", "dl[dt[\"a\"] dd[\"b\"] dt[\"c\"]]"},
    {"OptionClosedByOption", "<select><option>a<option>b<optgroup><option>c</select>",
     "select[option[\"a\"] option[\"b\"] optgroup[option[\"c\"]]]"},
    {"CellsAndRowsClose", "<table><tr><td>a<td>b<tr><th>c</table>",
     "table[tr[td[\"a\"] td[\"b\"]] tr[th[\"c\"]]]"},
    {"NestedTableKeepsOuterCell", "<table><tr><td><table><tr><td>a</table>b</table>",
     "table[tr[td[table[tr[td[\"a\"]]] \"b\"]]]"},
    {"BodyClosesHead", "<html><head><title>t</title><body>b", "html[head[title[\"t\"]] body[\"b\"]]"},
    {"HeadInsideAnOpenHeadIsDropped", "<html><head>a<head>b<body>c", "html[head[\"ab\"] body[\"c\"]]"},
    {"ScriptIsRawText", "<script>if (a < b && c) x = '</div>';</script>",
     "script[\"if (a < b && c) x = '</div>';\"]"},
    {"ScriptEndTagIgnoresCase", "<script>a</SCRIPT >b", "script[\"a\"] \"b\""},
    {"StyleIsRawText", "<style>a > b { }</style>", "style[\"a > b { }\"]"},
    {"TextareaDecodesEntities", "<textarea>&lt;b&gt; <i></textarea>", "textarea[\"<b> <i>\"]"},
    {"TitleIsText", "<title>a <b> c</title>", "title[\"a <b> c\"]"},
    {"EmptyScriptHasNoText", "<script></script>", "script"},
    {"UnknownElementNestsNormally", "<foo><bar>a</bar></foo>", "foo[bar[\"a\"]]"},
};
INSTANTIATE_TEST_SUITE_P(HtmlElements, ParserBuildsTree, testing::ValuesIn(htmlElements),
                         [](const auto& info) { return info.param.name; });

// Entities decode in text and in attribute values. A numeric reference without its semicolon still
// decodes, but an unknown or unterminated named one stays literal. Zero, surrogate and
// out-of-range code points give U+FFFD. Duplicate attribute names compare without case, and the
// first one stays. In AdjacentTextMerged the stray end tag between "a" and "c" leaves one text
// node.
const std::vector<ParseCase> textAndAttributes = {
    {"NamedEntities", "&amp;&lt;&gt;&quot;&apos;&copy;&reg;&eacute;&yuml;", "\"&<>\"'©®éÿ\""},
    {"NoBreakSpace", "a&nbsp;b", "\"a\u00A0b\""},
    {"NumericReferences", "&#65;&#x42;&#X43;&#68", "\"ABCD\""},
    {"InvalidNumericReferences", "&#0;&#xD800;&#x110000;", "\"\uFFFD\uFFFD\uFFFD\""},
    {"UnknownEntityStaysLiteral", "&bogus; &amp &", "\"&bogus; &amp &\""},
    {"LessThanNotStartingMarkup", "a < b <3", "\"a < b <3\""},
    {"AttributeQuoting", R"(<a b="1" c='2' d=3 e f="x'y" g='x"y'>)", "a(b=1,c=2,d=3,e=,f=x'y,g=x\"y)"},
    {"AttributeEntities", R"(<a href="?a=1&amp;b=2&lt;">)", "a(href=?a=1&b=2<)"},
    {"FirstDuplicateAttributeWins", R"(<a id="1" ID="2" id="3">)", "a(id=1)"},
    {"BlanksAroundEquals", R"(<a b = "1"  c= 2>)", "a(b=1,c=2)"},
    {"Comment", "a<!-- b <c> -->d", "\"a\" <!-- b <c> --> \"d\""},
    {"BogusCommentFromDeclaration", "<!ELEMENT x>", "<!--ELEMENT x-->"},
    {"DoctypeNotANode", "<!DOCTYPE html><p>", "p"},
    {"ImportInstructionKeptInPlace",
     R"(<html><head><?IMPORT namespace="XFORMS" implementation="#default#vqforms"?><title>t</title></head></html>)",
     "html[head[<?IMPORT namespace=\"XFORMS\" implementation=\"#default#vqforms\"?> title[\"t\"]]]"},
    {"InstructionWithoutQuestionMark", "<?php echo 1 >x", "<?php echo 1?> \"x\""},
    {"AdjacentTextMerged", "a</b>c", "\"ac\""},
};
INSTANTIATE_TEST_SUITE_P(TextAndAttributes, ParserBuildsTree, testing::ValuesIn(textAndAttributes),
                         [](const auto& info) { return info.param.name; });

// The doctype is not a tree node, but the text after the keyword is stored on the document.
// documentHTML writes it back with the keyword in upper case.
TEST(ParserDoctype, RecordedOnDocument)
{
    DomDocument document;
    HtmlParser::parseDocument(document, "<!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html></html>");
    EXPECT_EQ(document.doctype(), "HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"");
    EXPECT_EQ(document.documentHTML(), "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html></html>");
}

// The literal tag is registered by local name only, yet it matches the prefixed element. Its raw
// content becomes one text node up to an end tag that matches its qualified name without regard to
// case. So entities, a self-closed tag of the same name and a reversed-name end tag all stay as
// text, and innerHTML returns them unchanged.
TEST(ParserLiteralTags, ContentIsTextToTheEndTag)
{
    DomDocument document;
    document.addLiteralTag("instance");
    HtmlParser::parseDocument(document,
                              "<xforms:instance><data><a>&amp;</a><xforms:instance/></ecnatsni:smrofx>"
                              "</XFORMS:Instance>after");
    EXPECT_EQ(treeText(document),
              "xforms:instance[\"<data><a>&amp;</a><xforms:instance/></ecnatsni:smrofx>\"] \"after\"");
    EXPECT_EQ(document.documentElement()->innerHTML(),
              "<data><a>&amp;</a><xforms:instance/></ecnatsni:smrofx>");
}

// A self-closing slash ends a literal element at once, so the markup after it parses normally.
TEST(ParserLiteralTags, SelfClosedLiteralIsEmpty)
{
    DomDocument document;
    document.addLiteralTag("schema");
    HtmlParser::parseDocument(document, "<xforms:schema/><p>a</p>");
    EXPECT_EQ(treeText(document), "xforms:schema p[\"a\"]");
}

}  // namespace
