/*
 * Tests DomElement's tree navigation, tag and attribute naming, and its markup getters and setters
 * on documents built by HtmlParser. Prefixed elements keep their case and namespace. Plain HTML
 * element names come back upper case, and their attribute names match regardless of case. Results
 * are compared through treeText, a compact form of the tree, or through serialised HTML. Cases
 * cover innerHTML, outerHTML with namespace declarations, insertAdjacentHTML positions, raw text
 * elements and escaping.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomText.h"
#include "host/html/HtmlParser.h"
#include "tests/host/html/TreeText.h"

namespace {

constexpr const char* kXformsNamespace = "http://www.w3.org/2002/xforms";

class DomElementTest : public testing::Test {
protected:
    void load(const std::string& html) { HtmlParser::parseDocument(document, html); }
    DomElement& byId(const char* id)
    {
        // A missing id is recorded as a test failure naming that id.
        DomElement* element = document.getElementById(id);
        EXPECT_NE(element, nullptr) << id;
        return *element;
    }

    DomDocument document;
};

TEST_F(DomElementTest, NavigatesParentsChildrenAndSiblings)
{
    load("<div id=d>a<p id=p1></p><!--c--><p id=p2></p></div>");
    DomElement& div = byId("d");
    // Four child nodes counting text and comment; children() counts only the two elements.
    ASSERT_EQ(div.childNodes().size(), 4u);
    EXPECT_EQ(div.children().size(), 2u);
    EXPECT_EQ(div.firstChild()->nodeType(), DomNodeType::Text);
    EXPECT_EQ(div.lastChild(), &byId("p2"));
    EXPECT_EQ(byId("p1").nextSibling()->nodeType(), DomNodeType::Comment);
    EXPECT_EQ(byId("p1").previousSibling(), div.firstChild());
    EXPECT_EQ(byId("p2").parentElement(), &div);
    EXPECT_EQ(div.parentNode(), &document);
    // The top div's parent is the document node, which is not an element, so parentElement is
    // null.
    EXPECT_EQ(div.parentElement(), nullptr);
}

TEST_F(DomElementTest, TagNameOfPrefixedElementIsItsLocalName)
{
    load(std::string("<html xmlns:xforms=\"") + kXformsNamespace +
         "\"><xforms:input id=i/><div id=d></div></html>");
    DomElement& input = byId("i");
    EXPECT_EQ(input.tagName(), "input");
    EXPECT_EQ(input.prefix(), "xforms");
    EXPECT_EQ(input.localName(), "input");
    EXPECT_EQ(input.namespaceURI(), kXformsNamespace);
    // A plain HTML element's tagName is upper case, unlike the prefixed one's.
    EXPECT_EQ(byId("d").tagName(), "DIV");
}

TEST_F(DomElementTest, GetElementsByTagNameMatchesLocalNameOfPrefixed)
{
    load("<x:input id=a/><INPUT id=b><div><x:Input id=c/></div><y:output/>");
    auto ids = [](const std::vector<DomElement*>& elements) {
        std::string list;
        for (DomElement* element : elements) list += element->id() + ";";
        return list;
    };
    // An unprefixed name matches by local name across any prefix and regardless of case; a
    // prefixed name matches only that prefix. "*" counts all five elements.
    EXPECT_EQ(ids(document.getElementsByTagName("input")), "a;b;c;");
    EXPECT_EQ(ids(document.getElementsByTagName("x:input")), "a;c;");
    EXPECT_EQ(document.getElementsByTagName("*").size(), 5u);
    // Searching from an element only looks inside it.
    EXPECT_EQ(document.getElementsByTagName("div").front()->getElementsByTagName("input").size(), 1u);
}

TEST_F(DomElementTest, AttributesOfHtmlElementsIgnoreCase)
{
    load("<div ID=a Class=\"b c\"></div><x:a Ref=r/>");
    DomElement& div = byId("a");
    EXPECT_EQ(div.className(), "b c");
    div.setAttribute("CLASS", "d");
    EXPECT_EQ(div.attributes().size(), 2u);
    // Setting CLASS updates the existing attribute in place, keeping its original spelling and
    // position.
    EXPECT_EQ(div.attributes()[1].name, "Class");
    EXPECT_EQ(div.getAttribute("class"), "d");
    EXPECT_TRUE(div.removeAttribute("id"));
    EXPECT_FALSE(div.hasAttribute("id"));
    // removeAttribute returns whether an attribute was there to remove.
    EXPECT_FALSE(div.removeAttribute("id"));
    DomElement& custom = *document.getElementsByTagName("a").back();
    EXPECT_EQ(custom.getAttribute("Ref"), "r");
    // Attributes of a prefixed element match case-sensitively.
    EXPECT_FALSE(custom.hasAttribute("ref"));
}

TEST_F(DomElementTest, UniqueIdIsStablePerElement)
{
    load("<p></p><p></p>");
    auto paragraphs = document.getElementsByTagName("p");
    const std::string first = paragraphs[0]->uniqueID();
    // rfind at position 0 checks that the id starts with ms__id.
    EXPECT_EQ(first.rfind("ms__id", 0), 0u);
    EXPECT_EQ(paragraphs[0]->uniqueID(), first);
    EXPECT_NE(paragraphs[1]->uniqueID(), first);
}

TEST_F(DomElementTest, GetElementByIdFindsMarkupSetWithInnerHtml)
{
    load("<div id=host></div>");
    byId("host").setInnerHTML("<span id=inner>x</span>");
    EXPECT_EQ(byId("inner").parentElement(), &byId("host"));
    byId("host").setInnerHTML("");
    // Clearing the inner HTML also drops the old span from the id lookup.
    EXPECT_EQ(document.getElementById("inner"), nullptr);
    EXPECT_TRUE(byId("host").childNodes().empty());
}

TEST_F(DomElementTest, InnerHtmlResolvesPrefixesThroughAncestors)
{
    load("<html xmlns:xf=\"urn:xf\"><body><div id=host></div></body></html>");
    // The new markup does not declare xf; the prefix resolves through the html ancestor's
    // xmlns:xf.
    byId("host").setInnerHTML("<xf:group><xf:input id=i/></xf:group>");
    EXPECT_EQ(byId("i").namespaceURI(), "urn:xf");
    // The self-closed input is written with an explicit end tag.
    EXPECT_EQ(byId("host").innerHTML(), "<xf:group><xf:input id=\"i\"></xf:input></xf:group>");
}

TEST_F(DomElementTest, InnerHtmlOfRawTextElementIsText)
{
    load("<script id=s></script><textarea id=t></textarea>");
    // Script content is stored as one text node, with no entity decoding, and given back
    // unescaped.
    byId("s").setInnerHTML("if (a < b) x = '&amp;';");
    EXPECT_EQ(treeText(byId("s")), "\"if (a < b) x = '&amp;';\"");
    EXPECT_EQ(byId("s").innerHTML(), "if (a < b) x = '&amp;';");
    // Textarea content is text too, but entities decode on set and markup characters are escaped
    // on output.
    byId("t").setInnerHTML("<b>&amp;");
    EXPECT_EQ(byId("t").innerText(), "<b>&");
    EXPECT_EQ(byId("t").innerHTML(), "&lt;b&gt;&amp;");
}

struct AdjacentCase {
    std::string where;
    std::string tree;
};

// Runs once per position; each instance is named by its position string.
class InsertAdjacentHtml : public DomElementTest, public testing::WithParamInterface<AdjacentCase> {};

TEST_P(InsertAdjacentHtml, PutsMarkupInPlace)
{
    load("<div><p id=p>a<b>b</b></p></div>");
    EXPECT_TRUE(byId("p").insertAdjacentHTML(GetParam().where, "<i>new</i>"));
    EXPECT_EQ(treeText(document), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, InsertAdjacentHtml,
    testing::Values(AdjacentCase{"beforeBegin", "div[i[\"new\"] p(id=p)[\"a\" b[\"b\"]]]"},
                    AdjacentCase{"afterBegin", "div[p(id=p)[i[\"new\"] \"a\" b[\"b\"]]]"},
                    AdjacentCase{"beforeEnd", "div[p(id=p)[\"a\" b[\"b\"] i[\"new\"]]]"},
                    AdjacentCase{"AFTEREND", "div[p(id=p)[\"a\" b[\"b\"]] i[\"new\"]]"}),
    [](const auto& info) { return info.param.where; });

TEST_F(DomElementTest, InsertAdjacentHtmlRefusesUnknownPlace)
{
    load("<p id=p></p>");
    // An unknown position returns false and leaves the tree as it was.
    EXPECT_FALSE(byId("p").insertAdjacentHTML("inside", "<i></i>"));
    EXPECT_EQ(treeText(document), "p(id=p)");
}

TEST_F(DomElementTest, OuterHtmlOfPrefixedElementStartsWithNamespaceDeclaration)
{
    load(std::string("<html xmlns:xforms=\"") + kXformsNamespace +
         "\"><xforms:input id=i ref=\"a&amp;b\"><xforms:label>L</xforms:label></xforms:input><q:x "
         "id=q/></html>");
    const std::string outer = byId("i").outerHTML();
    EXPECT_EQ(
        outer,
        std::string("<?xml:namespace prefix = xforms ns = \"") + kXformsNamespace +
            "\" /><xforms:input id=\"i\" ref=\"a&amp;b\"><xforms:label>L</xforms:label></xforms:input>");
    EXPECT_EQ(outer.substr(outer.find("/>") + 2, 14), "<xforms:input ");
    // The undeclared prefix q gets a declaration without an ns part.
    EXPECT_EQ(byId("q").outerHTML(), "<?xml:namespace prefix = q /><q:x id=\"q\"></q:x>");
    EXPECT_EQ(byId("i").innerHTML(), "<xforms:label>L</xforms:label>");
}

TEST_F(DomElementTest, OuterHtmlReparsesToTheSameNamespace)
{
    load("<html xmlns:xf=\"urn:xf\"><xf:input id=i/></html><div id=elsewhere></div>");
    // The declaration inside the outer HTML gives the reparsed copy the same namespace outside the
    // declaring html, and it adds no node of its own.
    byId("elsewhere").setInnerHTML(byId("i").outerHTML());
    DomElement& copy = *byId("elsewhere").children().front();
    EXPECT_EQ(copy.namespaceURI(), "urn:xf");
    EXPECT_EQ(byId("elsewhere").childNodes().size(), 1u);
}

TEST_F(DomElementTest, SetOuterHtmlReplacesOrRemoves)
{
    load("<div><p id=p>x</p><span id=s></span></div>");
    // The old element comes back detached for the caller to own, and the new markup takes its
    // place among the siblings.
    std::unique_ptr<DomNode> replaced = byId("p").setOuterHTML("<b>1</b><i>2</i>");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->parentNode(), nullptr);
    EXPECT_EQ(treeText(document), "div[b[\"1\"] i[\"2\"] span(id=s)]");
    // Empty markup just removes the element.
    byId("s").setOuterHTML("");
    EXPECT_EQ(treeText(document), "div[b[\"1\"] i[\"2\"]]");
}

TEST_F(DomElementTest, InnerTextGetAndSet)
{
    load("<div id=d>a<b>b<i>c</i></b><!--no-->d</div>");
    // Comment text is left out of innerText.
    EXPECT_EQ(byId("d").innerText(), "abcd");
    // The string becomes one text node, so its markup characters are escaped when serialised.
    byId("d").setInnerText("<x> & y");
    EXPECT_EQ(treeText(byId("d")), "\"<x> & y\"");
    EXPECT_EQ(byId("d").innerHTML(), "&lt;x&gt; &amp; y");
}

TEST_F(DomElementTest, SerialisationEscapesAndKeepsVoidElements)
{
    load("<p title='a\"b&nbsp;'>x&nbsp;&lt;<br>y<img src=i.png></p><script>a<b&&c</script>");
    // &nbsp; stays an entity in text and attributes, quotes in values become &quot;, br and img
    // get no end tag, and script content stays raw.
    EXPECT_EQ(document.documentHTML(),
              "<p title=\"a&quot;b&nbsp;\">x&nbsp;&lt;<br>y<img src=\"i.png\"></p><script>a<b&&c</script>");
}

TEST_F(DomElementTest, MoveToReparents)
{
    load("<div id=a><p id=p></p></div><div id=b><i id=i></i></div>");
    // Moves p into b, before i.
    byId("p").moveTo(byId("b"), &byId("i"));
    EXPECT_EQ(treeText(document), "div(id=a) div(id=b)[p(id=p) i(id=i)]");
    // Moving b into p, which is inside b, leaves the tree unchanged.
    byId("b").moveTo(byId("p"), nullptr);
    EXPECT_EQ(treeText(document), "div(id=a) div(id=b)[p(id=p) i(id=i)]");
}

}  // namespace
