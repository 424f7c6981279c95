/*
 * Tests css_rewriter::RewriteCSSText, which turns XForms selectors in style sheet text into plain
 * CSS. Prefixes bound by @namespace to the XForms namespace become an escaped "xforms\:" name and
 * their rules are removed; XForms pseudo-classes and pseudo-elements become vq- classes. It also
 * tests style_elements::Rewrite, which applies that rewriting only inside <style> elements that
 * carry attributes and leaves all other page text as it is.
 */
#include <gtest/gtest.h>

#include "pagefilter/css/CssRewriter.h"
#include "pagefilter/css/StyleElements.h"

namespace {

// name becomes the googletest case name, so it must be unique and a valid identifier.
struct RewriteCase {
    const char* name;
    std::string sheet;
    std::string expected;
};

class CssRewriting : public testing::TestWithParam<RewriteCase> {};

TEST_P(CssRewriting, RewritesXFormsSelectors)
{
    EXPECT_EQ(css_rewriter::RewriteCSSText(GetParam().sheet), GetParam().expected);
}

const char* const NS = "http://www.w3.org/2002/xforms";

// The table shows two forms. A pseudo-class attaches its class with no space ("x:invalid" gives
// "x.vq-invalid"), while a pseudo-element becomes a descendant (" .vq-value"). An empty namespace
// prefix rewrites every bar, even the one in "[lang |= en]". A prefix that begins with a digit is
// not taken as a prefix. In nulIsOrdinary the explicit lengths keep the embedded NUL: 12
// characters in and 15 out, because ":invalid" (8) becomes ".vq-invalid" (11).
INSTANTIATE_TEST_SUITE_P(
    Table, CssRewriting,
    testing::Values(
        // Every row of the replacement table, in the order it is applied.
        RewriteCase{"prefix", "xforms|input{}", "xforms\\:input{}"},
        RewriteCase{"universal", "xforms|*{}", "*{}"},
        RewriteCase{"value", "xforms|output::value{}", "xforms\\:output .vq-value{}"},
        RewriteCase{"repeatIndexElement", "x::repeat-index{}", "x .vq-repeat-index{}"},
        RewriteCase{"repeatIndexClass", "x:repeat-index{}", "x .vq-repeat-index{}"},
        RewriteCase{"repeatItem", "x::repeat-item{}", "x .vq-repeat-item{}"},
        RewriteCase{"invalid", "x:invalid{}", "x.vq-invalid{}"},
        RewriteCase{"valid", "x:valid{}", "x.vq-valid{}"},
        RewriteCase{"readOnly", "x:read-only{}", "x.vq-readonly{}"},
        RewriteCase{"readWrite", "x:read-write{}", "x.vq-readwrite{}"},
        RewriteCase{"enabled", "x:enabled{}", "x.vq-enabled{}"},
        RewriteCase{"disabled", "x:disabled{}", "x.vq-disabled{}"},
        RewriteCase{"required", "x:required{}", "x.vq-required{}"},
        RewriteCase{"optional", "x:optional{}", "x.vq-optional{}"},
        RewriteCase{"outOfRange", "x:out-of-range{}", "x.vq-out-of-range{}"},
        RewriteCase{"inRange", "x:in-range{}", "x.vq-in-range{}"},
        RewriteCase{"invalidNeverBecomesValid", "a:invalid, b:valid{}", "a.vq-invalid, b.vq-valid{}"},
        // Namespace rules.
        RewriteCase{"ruleAndLineBreakGo",
                    std::string("@namespace xf url(") + NS + ");\nxf|input:invalid{color:red}",
                    "xforms\\:input.vq-invalid{color:red}"},
        RewriteCase{"crLfGoesAsAPair", std::string("@namespace xf url(") + NS + ");\r\nxf|a{}",
                    "xforms\\:a{}"},
        RewriteCase{"minifiedKeepsNextSelector",
                    std::string("@namespace xf url(") + NS + ");xf|input{color:red}",
                    "xforms\\:input{color:red}"},
        RewriteCase{"quotesAndCaseAndBlanks",
                    std::string("@NAMESPACE\tf_1-x  url('") + NS + "')  ;\nf_1-x |a, f_1-x|b{}",
                    "xforms\\:a, xforms\\:b{}"},
        RewriteCase{"doubleQuotes", std::string("@namespace xf url(\"") + NS + "\");\nxf|a{}",
                    "xforms\\:a{}"},
        RewriteCase{"twoRules",
                    std::string("@namespace a url(") + NS + ");\n@namespace b url(" + NS + ");\na|x b|y{}",
                    "xforms\\:x xforms\\:y{}"},
        RewriteCase{"emptyPrefixRewritesEveryBar",
                    std::string("@namespace url(") + NS + ");\n|input, [lang |= en]{}",
                    "xforms\\:input, [langxforms\\:= en]{}"},
        RewriteCase{"otherNamespaceKept", "@namespace xf url(http://example.org/other);\nxf|a{}",
                    "@namespace xf url(http://example.org/other);\nxf|a{}"},
        RewriteCase{"prefixMustStartWithALetter", std::string("@namespace 1x url(") + NS + ");1x|a{}",
                    std::string("@namespace 1x url(") + NS + ");1x|a{}"},
        RewriteCase{"nothingToRewrite", "p { color: red } /* caf\xc3\xa9 */",
                    "p { color: red } /* caf\xc3\xa9 */"},
        RewriteCase{"nulIsOrdinary", std::string("a\0:invalid{}", 12), std::string("a\0.vq-invalid{}", 15)}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

TEST(StyleElements, RewritesStyleElementsWithAttributesOnly)
{
    // The <style> element with no attributes is left unchanged, while the one with a type
    // attribute is rewritten.
    EXPECT_EQ(style_elements::Rewrite("<style>x:valid{}</style><style type=\"text/css\">x:valid{}</style>"),
              "<style>x:valid{}</style><style type=\"text/css\">x.vq-valid{}</style>");
}

TEST(StyleElements, RewritesAnUnclosedStyleToTheEnd)
{
    // With no closing tag, the rest of the page is treated as style text. "<p:valid/>" comes
    // before the element and is not touched.
    EXPECT_EQ(style_elements::Rewrite("<p:valid/><style media=all>x:valid{}"),
              "<p:valid/><style media=all>x.vq-valid{}");
}

TEST(StyleElements, ContinuesAfterABlockThatShrank)
{
    // Removing the @namespace rule shortens the first block. The second block must still be found
    // and rewritten after that change.
    const std::string first = std::string(
        "<style a=\"1\">@namespace xf url(http://www.w3.org/2002/xforms);\n"
        "xf|input{}</style>");
    EXPECT_EQ(style_elements::Rewrite(first + "<style b=\"2\">xforms|a:valid{}</style>"),
              "<style a=\"1\">xforms\\:input{}</style><style b=\"2\">xforms\\:a.vq-valid{}</style>");
}

TEST(StyleElements, LeavesTextOutsideStyleElementsAlone)
{
    // Selector-like text in paragraphs, before and after the style element, must come out
    // unchanged.
    const std::string page = "<p>a:invalid xforms|b</p><style x=\"\">a:invalid</style><p>:valid</p>";
    EXPECT_EQ(style_elements::Rewrite(page),
              "<p>a:invalid xforms|b</p><style x=\"\">a.vq-invalid</style><p>:valid</p>");
}

}  // namespace
