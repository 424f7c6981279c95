// The document's index of ids and names and its count of document order must
// answer as a walk of the tree does, whatever edits came before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/html/HtmlParser.h"

namespace {

// The page has two sibling divs so elements can move between subtrees. The first p carries both id
// a and name n, so one element answers to both attributes. Span c holds i d, so taking c out also
// takes out a nested element. In the walk, left comes before a, b, c and d, and right comes before
// e.
constexpr const char* kPage =
    "<html><body><div id=left><p id=a name=n>1</p><p id=b>2</p><span id=c><i id=d></i></span></div>"
    "<div id=right><p id=e>3</p></div></body></html>";

// The reference order is a pre-order walk that starts after the document node and is bounded by
// it, so the document itself is never listed. Text nodes are skipped and only elements are kept.
std::vector<DomElement*> WalkElements(DomDocument& document)
{
    std::vector<DomElement*> elements;
    for (DomNode* node = document.nextInTree(&document); node; node = node->nextInTree(&document))
        if (DomElement* element = node->asElement()) elements.push_back(element);
    return elements;
}

// A linear scan in document order. findAttribute gives null when the attribute is absent, and the
// value must match exactly, byte for byte.
std::vector<DomElement*> AllByWalk(DomDocument& document, const char* attribute, const std::string& value)
{
    std::vector<DomElement*> elements;
    for (DomElement* element : WalkElements(document))
        if (const std::string* found = element->findAttribute(attribute); found && *found == value)
            elements.push_back(element);
    return elements;
}

// This is what getElementById must answer: the earliest match in the tree, or null when none
// matches. When two elements share a value, the one earlier in the tree wins, whichever was given
// the value first.
DomElement* FirstByWalk(DomDocument& document, const char* attribute, const std::string& value)
{
    const std::vector<DomElement*> elements = AllByWalk(document, attribute, value);
    return elements.empty() ? nullptr : elements.front();
}

// The index holds exactly the elements the walk finds, in any order.
std::vector<DomElement*> Sorted(std::span<DomElement* const> elements)
{
    // Sorting by pointer compares the index's list with the walk's as a multiset. Order is
    // ignored, but a doubled or missing entry still shows.
    std::vector<DomElement*> sorted(elements.begin(), elements.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// This overload takes the walk's result by value and sorts it in place.
std::vector<DomElement*> Sorted(std::vector<DomElement*> elements)
{
    std::sort(elements.begin(), elements.end());
    return elements;
}

// Every value that any element ever had, looked up both ways; the order and
// each element's place in it.
void ExpectIndexesMatchTree(DomDocument& document, const std::vector<std::string>& values)
{
    // The values include ones no element holds at some point, such as x, new and z before the
    // edits. The index must answer null or an empty list for those.
    for (const std::string& value : values) {
        EXPECT_EQ(document.getElementById(value), FirstByWalk(document, "id", value)) << "id " << value;
        // The expected answer for an id-or-name lookup is whichever of the first id match and the
        // first name match comes earlier. If only one exists, that one wins. For n in the loaded
        // page there is no id match, so the answer is p a by its name. sourceIndex itself is
        // checked against the walk below.
        DomElement* byId = FirstByWalk(document, "id", value);
        DomElement* byName = FirstByWalk(document, "name", value);
        DomElement* expected = byId;
        // If both matches are the same element, the condition is false and byId is kept, which is
        // the same answer.
        if (!byId || (byName && document.sourceIndex(*byName) < document.sourceIndex(*byId)))
            expected = byName;
        EXPECT_EQ(document.firstElementWithIdOrName(value), expected) << "id or name " << value;
        EXPECT_EQ(Sorted(document.elementsWithId(value)), Sorted(AllByWalk(document, "id", value)))
            << "every element with id " << value;
        EXPECT_EQ(Sorted(document.elementsWithName(value)), Sorted(AllByWalk(document, "name", value)))
            << "every element named " << value;
    }
    const std::vector<DomElement*> walked = WalkElements(document);
    // Unlike the per-value lists, the whole order must equal the walk exactly, sequence included.
    EXPECT_EQ(document.elementsInOrder(), walked);
    // sourceIndex is the zero-based position in that order. For example, the third element walked
    // must answer 2.
    for (std::size_t i = 0; i < walked.size(); ++i)
        EXPECT_EQ(document.sourceIndex(*walked[i]), static_cast<std::int32_t>(i));
    std::vector<DomElement*> paragraphs;
    for (DomElement* element : walked)
        if (element->matchesTagName("p")) paragraphs.push_back(element);
    // The query uses uppercase P while the walk matches lowercase p. The tag lookup must therefore
    // not depend on case for these elements, and its result must be in document order.
    EXPECT_EQ(document.elementsByTagName("P"), paragraphs);
}

// name becomes the suffix of the test's name. edit changes the document and moves any nodes it
// takes out of the tree into the vector, which keeps them alive for the checks that follow.
struct IndexCase {
    const char* name;
    std::function<void(DomDocument&, std::vector<std::unique_ptr<DomNode>>&)> edit;
};

class DomIndexTest : public testing::TestWithParam<IndexCase> {};

TEST_P(DomIndexTest, LookupsAndOrderFollowTheTree)
{
    DomDocument document;
    HtmlParser::parseDocument(document, kPage);
    // The last three values (x, new, z) appear only through edits. A value an edit adds and a
    // value an edit removes are both checked before and after.
    const std::vector<std::string> values{"left", "right", "a", "b", "c", "d", "e", "n", "x", "new", "z"};
    ExpectIndexesMatchTree(document, values);  // counted before the edit, so stale counts would show
    // The vector is declared before the edit and destroyed after the loop below, so detached nodes
    // are still alive while they are checked.
    std::vector<std::unique_ptr<DomNode>> outside;
    GetParam().edit(document, outside);
    ExpectIndexesMatchTree(document, values);
    // Each kept-out subtree is walked bounded by its own root. Every element in it must answer -1,
    // meaning it has no place in the document's order.
    for (const auto& root : outside) {
        for (DomNode* node = root.get(); node; node = node->nextInTree(root.get())) {
            if (DomElement* element = node->asElement()) {
                EXPECT_EQ(document.sourceIndex(*element), -1);
            }
        }
    }
}

// Throws instead of returning null, so a setup lookup that fails stops the case rather than
// dereferencing null. These lookups read the index mid-edit, so later steps depend on it being
// current.
DomElement& Get(DomDocument& document, const char* id)
{
    DomElement* element = document.getElementById(id);
    if (!element) throw std::runtime_error(std::string("no element ") + id);
    return *element;
}

// The last argument names each instantiation after IndexCase::name.
INSTANTIATE_TEST_SUITE_P(
    Edits, DomIndexTest,
    testing::Values(
        IndexCase{"IdChanged", [](DomDocument& d, auto&) { Get(d, "b").setAttribute("ID", "x"); }},
        IndexCase{"IdDuplicatedLaterInOrder",
                  [](DomDocument& d, auto&) { Get(d, "e").setAttribute("id", "a"); }},
        IndexCase{"IdDuplicatedEarlierInOrder",
                  [](DomDocument& d, auto&) { Get(d, "d").setId("x"), Get(d, "a").setId("x"); }},
        IndexCase{"DuplicateRemovedLeavesTheOther",
                  [](DomDocument& d, auto&) {
                      // Now e shares id a with p a, which comes earlier. Get returns p a, and once
                      // its id is removed, e is the only element left with a.
                      Get(d, "e").setId("a");
                      DomElement& first = Get(d, "a");
                      first.removeAttribute("id");
                  }},
        IndexCase{"ThreeShareAnIdThenLeaveItOneByOne",
                  [](DomDocument& d, auto& outside) {
                      // Now three elements hold id a: p a, d and e, in that order.
                      Get(d, "d").setId("a");
                      Get(d, "e").setId("a");
                      // first is p a. Taking it out makes d the first a, which is renamed to x.
                      // Then e becomes the first a and loses its id, and finally d goes back to a.
                      // In the end only d holds a, and nothing holds x.
                      DomElement& first = Get(d, "a");
                      outside.push_back(first.parentNode()->removeChild(first));
                      Get(d, "a").setId("x");
                      Get(d, "a").removeAttribute("id");
                      Get(d, "x").setId("a");
                  }},
        IndexCase{"NameAheadOfAnId", [](DomDocument& d, auto&) { Get(d, "e").setAttribute("name", "left"); }},
        IndexCase{"ElementRemoved",
                  [](DomDocument& d, auto& outside) {
                      // Removing c also takes out its child d, so both must leave every list and
                      // answer -1.
                      DomElement& c = Get(d, "c");
                      outside.push_back(c.parentNode()->removeChild(c));
                  }},
        IndexCase{"ElementMovedBetweenSubtrees",
                  [](DomDocument& d, auto&) { Get(d, "c").moveTo(Get(d, "right"), nullptr); }},
        IndexCase{"MovedAheadOfItsDuplicate",
                  [](DomDocument& d, auto&) {
                      // right, as the parent, comes before its child e, so for e the name match is
                      // first. Moving p e ahead of left's first child puts the id match first
                      // instead, so the id-or-name answer must switch.
                      Get(d, "right").setAttribute("name", "e");
                      Get(d, "e").moveTo(Get(d, "left"), Get(d, "left").firstChild());
                  }},
        IndexCase{"SubtreeTakenOutChangedAndPutBack",
                  [](DomDocument& d, auto&) {
                      // The whole left subtree leaves and changes while it is out. It is then
                      // appended to body after right, so its elements' places in the order all
                      // move.
                      DomElement& left = Get(d, "left");
                      DomNode& body = *left.parentNode();
                      std::unique_ptr<DomNode> taken = body.removeChild(left);
                      // The cast holds because left is a div. Its first child is p a, which must
                      // come back as new with a gone.
                      static_cast<DomElement*>(taken.get())->children().front()->setId("new");
                      body.appendChild(std::move(taken));
                  }},
        IndexCase{"InnerHtmlReplaced",
                  [](DomDocument& d, auto& outside) {
                      // The former children of left go outside. The new content reuses id b and
                      // gives z the name a, so a now resolves only by name.
                      for (auto& node : Get(d, "left").setInnerHTML("<p id=b></p><p id=z name=a>"))
                          outside.push_back(std::move(node));
                  }},
        IndexCase{"OuterHtmlReplaced",
                  [](DomDocument& d, auto& outside) {
                      // setOuterHTML hands back right with e inside it. It puts in two p elements
                      // that both have id e, and the later one is also named n.
                      outside.push_back(Get(d, "right").setOuterHTML("<p id=e></p><p id=e name=n></p>"));
                  }},
        // Text coming and going keeps the order of the elements; text set on
        // an element that held elements takes them out of it.
        IndexCase{"TextReplacedThenElementsAddedAfterIt",
                  [](DomDocument& d, auto& outside) {
                      // The former text of b goes outside. No element is involved, so the element
                      // order must not shift.
                      for (auto& node : Get(d, "b").setInnerText("shown")) outside.push_back(std::move(node));
                      // afterEnd puts i new after b as its sibling.
                      Get(d, "b").insertAdjacentHTML("afterEnd", "<i id=new></i>");
                      for (auto& node : Get(d, "new").setInnerText("more"))
                          outside.push_back(std::move(node));
                  }},
        IndexCase{"TextSetOverElements",
                  [](DomDocument& d, auto& outside) {
                      // Text set on left hands back a, b, c and d, which must all read -1. left
                      // itself stays.
                      for (auto& node : Get(d, "left").setInnerText("plain"))
                          outside.push_back(std::move(node));
                  }},
        IndexCase{"InsertedFragmentWithIds",
                  [](DomDocument& d, auto&) {
                      // The new b comes before p a and so before the old p b. getElementById("b")
                      // must now give the new element. Its name c is also earlier than span c, so
                      // the id-or-name lookup for c picks it.
                      Get(d, "a").insertAdjacentHTML("beforeBegin", "<b id=b name=c></b>");
                  }},
        IndexCase{
            "BuiltOutsideThenInserted",
            [](DomDocument& d, auto&) {
                // built belongs to the document but is out of the tree. Its descendants must join
                // the order only when it is inserted.
                auto built = std::make_unique<DomElement>(d, "", "p", "");
                built->appendChild(std::make_unique<DomElement>(d, "", "p", ""))->asElement()->setId("new");
                // afterBegin puts p z ahead of p new inside built.
                built->insertAdjacentHTML("afterBegin", "<p id=z></p>");
                // In the loaded page, b's previous sibling is p a, so built and its children land
                // ahead of a.
                Get(d, "left").insertBefore(std::move(built), Get(d, "b").previousSibling());
            }},
        IndexCase{"FragmentsKeptOutside",
                  [](DomDocument& d, auto& outside) {
                      // The fragment's nodes belong to the document but stay out of the tree. new
                      // and z must not be found, and a must still resolve to p a.
                      for (auto& node : HtmlParser::parseFragment(d, "<p id=new name=a><p id=z>", nullptr))
                          outside.push_back(std::move(node));
                      // Appending to a detached node must not reach the index either.
                      outside.front()->appendChild(std::make_unique<DomElement>(d, "", "p", ""));
                  }},
        IndexCase{"ChangedWhileOutsideThenPutBack",
                  [](DomDocument& d, auto&) {
                      // While c is out, it takes id x and its child d loses its id. Both changes
                      // must be seen once c goes back into right, before e's next sibling.
                      DomElement& c = Get(d, "c");
                      DomNode& parent = *c.parentNode();
                      std::unique_ptr<DomNode> taken = parent.removeChild(c);
                      static_cast<DomElement*>(taken.get())->setId("x");
                      static_cast<DomElement*>(taken->firstChild())->removeAttribute("id");
                      Get(d, "right").insertBefore(std::move(taken), Get(d, "e").nextSibling());
                  }}),
    [](const testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// A tree a hundred thousand deep leaves the document whole: taken out, the
// subtree is freed without recursion and the document's lists no longer
// name any of its elements.
TEST(DomDeepTreeTest, ADeepSubtreeLeavesTheDocumentWhole)
{
    DomDocument document;
    HtmlParser::parseDocument(document, "<html><body><div id=top></div><p id=after></p></body></html>");
    const std::size_t before = document.elementsInOrder().size();
    DomNode* deepest = document.getElementById("top");
    // appendChild returns the inserted node, so each new div becomes the parent of the next and
    // the chain gets one level deeper per pass.
    for (int depth = 0; depth < 100000; ++depth)
        deepest = deepest->appendChild(std::make_unique<DomElement>(
            document, "", "div", "", std::vector<DomAttribute>{{"id", "d" + std::to_string(depth)}}));
    // The last pass, at depth 99999, made the node the loop ends on.
    EXPECT_EQ(document.getElementById("d99999"), deepest);
    // Each of the 100000 divs must have entered the document's order.
    EXPECT_EQ(document.elementsInOrder().size(), before + 100000);
    DomElement* body = document.body();
    ASSERT_NE(body, nullptr);
    // The former children are handed back and dropped at the end of this statement. That frees the
    // whole chain along with top and after.
    body->setInnerHTML("gone");
    EXPECT_EQ(document.getElementById("d5"), nullptr);
    EXPECT_EQ(document.getElementById("top"), nullptr);
    EXPECT_EQ(document.elementsInOrder(), WalkElements(document));
    // Only the one text node remains, and it serialises as given.
    EXPECT_EQ(body->innerHTML(), "gone");
}

}  // namespace
