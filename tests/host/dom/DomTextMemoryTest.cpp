/*
 * Checks that the document's running count of text bytes matches a fresh recount after every kind
 * of edit. The count covers text, comment data, instruction target and data, and attribute names
 * and values. TextIn is the reference recount, and the fixture parses a page that holds each of
 * these kinds. Detached nodes must stay counted until they are destroyed. Under a limit, edits
 * that would grow the count are refused and leave both the page and the count unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/dom/DomComment.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomProcessingInstruction.h"
#include "host/dom/DomText.h"
#include "host/html/HtmlParser.h"

namespace {

// The text the nodes of root's tree hold, counted afresh by walking it.
std::size_t TextIn(const DomNode& root)
{
    // The walk includes root itself, and the document node adds nothing.
    std::size_t bytes = 0;
    for (const DomNode* node = &root; node; node = node->nextInTree(&root)) {
        switch (node->nodeType()) {
            case DomNodeType::Text:
                bytes += static_cast<const DomText*>(node)->data().size();
                break;
            case DomNodeType::Comment:
                bytes += static_cast<const DomComment*>(node)->data().size();
                break;
            case DomNodeType::ProcessingInstruction: {
                const auto* instruction = static_cast<const DomProcessingInstruction*>(node);
                bytes += instruction->target().size() + instruction->data().size();
                break;
            }
            case DomNodeType::Element:
                // For an element only attribute names and values count, not the tag name.
                for (const DomAttribute& attribute : node->asElement()->attributes())
                    bytes += attribute.name.size() + attribute.value.size();
                break;
            case DomNodeType::Document:
                break;
        }
    }
    return bytes;
}

class DomTextMemoryTest : public testing::Test {
public:
    void SetUp() override
    {
        // The entity is counted decoded. The p's text is the 9 bytes of "one & two", which the
        // last check of the detached-nodes test relies on.
        HtmlParser::parseDocument(document,
                                  "<?IMPORT namespace=\"x\"?><div id=a title=\"some title\">hello"
                                  "<p id=p class=c>one &amp; two</p><!--note--></div><div id=b></div>");
    }
    // Dereferences the lookup unchecked, so each id used must exist at that point.
    DomElement& byId(const char* id) { return *document.getElementById(id); }
    // Assumes the element's first child is a text node.
    DomText& textOf(const char* id) { return static_cast<DomText&>(*byId(id).firstChild()); }

    DomDocument document;
};

struct Change {
    const char* what;
    std::function<void(DomTextMemoryTest&)> make;
};

// Every change keeps the count equal to what the tree holds: text set,
// replaced and removed, attributes set, replaced and removed, markup put in
// and taken out. What the edits hand back is freed at once, as a page frees
// content nothing points to.
TEST_F(DomTextMemoryTest, TheCountFollowsEveryChangeOfTextAndAttributes)
{
    ASSERT_GT(TextIn(document), 30u);
    EXPECT_EQ(document.textMemory().used(), TextIn(document)) << "as loaded";
    // The changes run in order on one document, and later ones need earlier ones. For example, s
    // exists only after the inner markup is replaced.
    const std::vector<Change> changes{
        {"text made longer", [](auto& t) { t.textOf("p").setData(std::string(1000, 'x')); }},
        {"text made shorter", [](auto& t) { t.textOf("p").setData("y"); }},
        {"comment replaced",
         [](auto& t) { static_cast<DomComment*>(t.byId("a").lastChild())->setData("longer note"); }},
        {"attribute added", [](auto& t) { t.byId("b").setAttribute("title", "new"); }},
        {"attribute replaced", [](auto& t) { t.byId("a").setAttribute("TITLE", "x"); }},
        {"attribute removed", [](auto& t) { t.byId("p").removeAttribute("class"); }},
        {"inner text replaced", [](auto& t) { t.byId("b").setInnerText(std::string(500, 'z')); }},
        {"inner text emptied", [](auto& t) { t.byId("b").setInnerText(""); }},
        {"inner markup replaced",
         [](auto& t) { t.byId("a").setInnerHTML("<span id=s lang=en>new &lt;text&gt;</span><!--c-->"); }},
        {"markup inserted",
         [](auto& t) { t.byId("s").insertAdjacentHTML("afterEnd", "<b name=n>bold</b>"); }},
        {"outer markup replaced", [](auto& t) { t.byId("s").setOuterHTML("<i>it</i>"); }},
        {"subtree removed", [](auto& t) { t.byId("a").parentNode()->removeChild(t.byId("a")); }},
        {"inner markup emptied", [](auto& t) { t.byId("b").setInnerHTML(""); }},
    };
    // Whatever an edit hands back is a temporary, freed before the count is compared.
    for (const Change& change : changes) {
        change.make(*this);
        EXPECT_EQ(document.textMemory().used(), TextIn(document)) << change.what;
    }
    // Once every node is gone, the count must fall to zero.
    document.removeAllChildren();
    EXPECT_EQ(document.textMemory().used(), 0u) << "an empty document holds no text";
}

// Nodes out of the tree hold their text too, until they are freed.
TEST_F(DomTextMemoryTest, NodesOutOfTheTreeCountUntilFreed)
{
    const std::size_t inTree = document.textMemory().used();
    auto element =
        std::make_unique<DomElement>(document, "", "span", "", std::vector<DomAttribute>{{"id", "q"}});
    element->setInnerText("detached");
    element->setAttribute("lang", "fr");
    // The 17 bytes are "id" and "q" (2 + 1), the inner text "detached" (8) and "lang" and "fr" (4
    // + 2).
    EXPECT_EQ(document.textMemory().used(), inTree + 2 + 1 + 8 + 4 + 2);
    std::vector<std::unique_ptr<DomNode>> former = byId("p").setInnerText("");
    // element's 17 bytes still count, and the 9 bytes of p's former text, now owned by former,
    // have not been taken off.
    EXPECT_EQ(document.textMemory().used(), inTree + 17) << "the former text is still held";
    former.clear();
    element.reset();
    // Freeing both removes the 17 bytes and the 9 bytes of the former text.
    EXPECT_EQ(document.textMemory().used(), inTree - std::string("one & two").size());
}

// At the limit a change that would grow the text is refused and changes
// nothing; a change that keeps or shrinks it still goes through.
TEST_F(DomTextMemoryTest, ChangesPastTheLimitAreRefusedAndChangeNothing)
{
    DomTextMemory& memory = document.textMemory();
    const std::size_t loaded = memory.used();
    // This leaves exactly 10 bytes of headroom.
    memory.setLimit(loaded + 10);
    DomElement& b = byId("b");
    const std::string before = document.documentHTML();

    EXPECT_FALSE(b.setAttribute("title", "123456")) << "5 + 6 bytes";
    // Growing the text by 11 bytes would pass the limit by one.
    EXPECT_FALSE(textOf("p").setData("one & two" + std::string(11, '!')));
    // hasRoomFor answers for 11 bytes, one more than the headroom.
    EXPECT_FALSE(b.hasRoomFor("12345678901"));
    EXPECT_TRUE(b.setInnerText(std::string(11, 'x')).empty());
    // Markup of 30 bytes in place of 9 grows the count by 21, so it is refused and nothing is
    // handed back.
    EXPECT_TRUE(byId("p").setInnerHTML(std::string(30, 'x')).empty());
    EXPECT_FALSE(byId("p").insertAdjacentHTML("beforeEnd", std::string(30, 'x')));
    // A refused outer replacement hands back null.
    EXPECT_EQ(byId("p").setOuterHTML(std::string(30, 'x')), nullptr);
    EXPECT_EQ(document.documentHTML(), before) << "a refused change leaves the page as it was";
    EXPECT_EQ(memory.used(), loaded);

    // The 5 bytes of "title" plus the 5 of "12345" reach the limit exactly, and that is allowed.
    EXPECT_TRUE(b.setAttribute("title", "12345")) << "exactly to the limit";
    EXPECT_EQ(memory.used(), loaded + 10);
    EXPECT_TRUE(b.setAttribute("title", "abcde")) << "a value of the same size";
    // Going from 9 bytes to 3 frees 6, leaving used at loaded + 4.
    EXPECT_TRUE(textOf("p").setData("one")) << "shrinking";
    // Those 6 bytes are exactly the room needed for "123456".
    b.setInnerText("123456");
    EXPECT_EQ(b.innerText(), "123456") << "the room the shorter text gave back";
    // With the count at the limit, even a name with an empty value adds 4 bytes and is refused.
    EXPECT_FALSE(b.setAttribute("lang", ""));
    EXPECT_EQ(memory.used(), TextIn(document));
    // The message begins with the name passed in and gives the current limit in bytes.
    EXPECT_EQ(memory.refusal("innerText"),
              "innerText: the page's text and attributes would pass their limit of " +
                  std::to_string(loaded + 10) + " bytes");
    memory.setLimit(DomTextMemory::defaultLimit);
    // The default limit is written as 256 MB rather than in bytes.
    EXPECT_EQ(memory.refusal("title"),
              "title: the page's text and attributes would pass their limit of 256 MB");
}

}  // namespace
