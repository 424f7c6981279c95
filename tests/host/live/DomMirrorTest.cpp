/*
 * Tests DomMirror, which writes a page's DOM as nested JSON arrays. MaySend filters attributes,
 * Tree writes a whole document, and Changes writes entries taken from the document's change log.
 * Each node's array begins with its nodeId, so the expected text is built from the ids the page
 * assigned. In the cases shown, handler attributes, script-scheme URLs and script text are left
 * out.
 */
#include <gtest/gtest.h>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/live/DomMirror.h"
#include "tests/host/page/PageTestSupport.h"

namespace {

// nodeId as decimal text, the form in which ids appear in the mirror's output.
std::string Id(DomNode* node)
{
    return std::to_string(node->nodeId());
}

struct AttributeCase {
    const char* name;
    const char* value;
    bool sent;
};

class DomMirrorMaySend : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(DomMirrorMaySend, LeavesOutAttributesThatWouldRunScriptInTheTab)
{
    EXPECT_EQ(DomMirror::MaySend(GetParam().name, GetParam().value), GetParam().sent)
        << GetParam().name << "=" << GetParam().value;
}

// Names are compared without case, and names starting with "on" are refused, while "open" is not.
// A URL value is refused when it starts with a script scheme after leading blanks or control
// bytes, even with a tab inside the scheme. A scheme that appears later, as in the fragment, does
// not count, and non-URL attributes keep such text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DomMirrorMaySend,
    ::testing::Values(AttributeCase{"onclick", "go()", false}, AttributeCase{"ONLOAD", "", false},
                      AttributeCase{"onfocusin", "x", false}, AttributeCase{"open", "", true},
                      AttributeCase{"href", "javascript:alert(1)", false},
                      AttributeCase{"HREF", "  JavaScript:alert(1)", false},
                      AttributeCase{"src", "java\tscript:alert(1)", false},
                      AttributeCase{"action", "\x01vbscript:x", false},
                      AttributeCase{"href", "form.html#javascript:", true},
                      AttributeCase{"style", "color: red", true}, AttributeCase{"value", "java", true}));

TEST(DomMirrorTree, WritesEveryNodeWithItsIdAndLeavesScriptsEmptyAndHandlersOut)
{
    LoadedPage loaded(
        R"html(<body><p id="a" onclick="go()">A &lt; B</p><!--note-->)html"
        R"html(<script>var secret = 1;</script><a id="l" href="javascript:go()" title="t">link</a></body>)html");
    DomDocument& document = loaded.page->document();
    const std::string tree = DomMirror::Tree(document);
    DomElement* paragraph = document.getElementById("a");
    DomElement* script = document.getElementsByTagName("script").front();
    DomElement* link = document.getElementById("l");
    EXPECT_NE(tree.find("[" + Id(paragraph) + R"(,"p",{"id":"a"},"",[[)" + Id(paragraph->firstChild()) +
                        R"(,"#text","A \u003c B"]]])"),
              std::string::npos)
        << tree;
    EXPECT_NE(tree.find("[" + Id(paragraph->nextSibling()) + R"(,"#comment","note"])"), std::string::npos)
        << tree;
    EXPECT_NE(tree.find("[" + Id(script) + R"(,"script",{},"",[]])"), std::string::npos) << tree;
    EXPECT_NE(tree.find("[" + Id(link) + R"(,"a",{"id":"l","title":"t"},"",[)"), std::string::npos) << tree;
    for (const char* absent : {"secret", "onclick", "go()"})
        EXPECT_EQ(tree.find(absent), std::string::npos) << absent;
    EXPECT_EQ(tree.front(), '[');
    EXPECT_EQ(tree.back(), ']');
}

// 100000 unclosed spans nest one inside another, so a writer that recursed per level would exhaust
// the stack. Each element writes two brackets, one for its own array and one for its children, so
// the count passes 200000. Equal counts show every bracket was closed.
TEST(DomMirrorTree, WritesAPageNestedDeeperThanAnyStackWithoutRecursion)
{
    std::string html = "<body>";
    for (int i = 0; i < 100000; ++i) html += "<span>";
    LoadedPage loaded(html);
    const std::string tree = DomMirror::Tree(loaded.page->document());
    std::size_t opened = 0, closed = 0;
    for (const char c : tree) {
        opened += c == '[';
        closed += c == ']';
    }
    EXPECT_EQ(opened, closed);
    EXPECT_GT(opened, 200000u);
}

// The entries taken just after load are discarded, so only the later edits are written. The added
// li is written as it is now, with class hot, and its later attribute changes still follow as
// their own entries. The last inserted li is removed before Changes runs. Its entry carries 0 and
// null where the first entry has the following sibling's id and the node, and an "r" entry with
// the id kept in goneId follows. Script text leaves no trace.
TEST(DomMirrorChanges, WritesAddedNodesAsTheyAreNowWithTheirChildrensIds)
{
    LoadedPage loaded(R"(<body><ul id="list"><li id="first">1</li></ul><script id="s"></script></body>)");
    DomDocument& document = loaded.page->document();
    document.changeLog().takeEntries();
    DomElement* list = document.getElementById("list");
    DomElement* first = document.getElementById("first");
    list->insertAdjacentHTML("afterBegin", "<li id=\"new\"><b>bold</b></li>");
    DomElement* added = document.getElementById("new");
    added->setAttribute("onmouseover", "x()");
    added->setAttribute("href", "javascript:x()");
    added->setAttribute("class", "hot");
    list->insertAdjacentHTML("beforeEnd", "<li id=\"gone\">gone</li>");
    DomElement* gone = document.getElementById("gone");
    const std::string goneId = Id(gone);
    list->removeChild(*gone);
    document.getElementById("s")->insertAdjacentHTML("afterBegin", "var hidden = 1;");
    const std::string changes = DomMirror::Changes(document, document.changeLog().takeEntries());

    DomNode* bold = added->firstChild();
    const std::string expected = std::string("[[\"a\",") + Id(list) + "," + Id(first) + ",[" + Id(added) +
                                 R"(,"li",{"id":"new","class":"hot"},"",[[)" + Id(bold) + R"(,"b",{},"",[[)" +
                                 Id(bold->firstChild()) + R"(,"#text","bold"]]]]]],)" + R"(["x",)" +
                                 Id(added) + R"(,"onmouseover"],["x",)" + Id(added) + R"(,"href"],["s",)" +
                                 Id(added) + R"(,"class","hot"],["a",)" + Id(list) + ",0,null],[\"r\"," +
                                 goneId + "]]";
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(changes.find("hidden"), std::string::npos);
}

}  // namespace
