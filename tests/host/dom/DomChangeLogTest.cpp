/*
 * Tests the change log a DomDocument keeps of edits made after the page is parsed. Cases cover
 * each kind of entry, the order and merging of entries, what detached nodes and moves out of the
 * document produce, and the byte bound past which an undrained log drops its contents. Describe
 * turns each DomChange into one line, so a whole log compares as a vector of strings. The fixture
 * parses a small page with ids a, p and b. entries() reads without draining, while takeEntries()
 * drains and resets the byte count and any overflow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dom/DomChangeLog.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomText.h"
#include "host/html/HtmlParser.h"

namespace {

// One entry as text: kind, then the node ids involved and name/value.
std::string Describe(const DomChange& change)
{
    // Indexed by the kind's integer value, so this order has to follow the enumeration's.
    static const char* kinds[] = {"added", "removed", "moved", "attribute-set", "attribute-removed", "text"};
    std::string text = kinds[static_cast<int>(change.kind)];
    text += " " + std::to_string(change.node);
    // Ids of zero are skipped, so an entry with no parent or next sibling prints neither.
    if (change.parent) text += " in " + std::to_string(change.parent);
    if (change.nextSibling) text += " before " + std::to_string(change.nextSibling);
    if (!change.name.empty()) text += " " + change.name;
    // Values are quoted; for added nodes the value is the node's serialised markup.
    if (!change.value.empty()) text += " '" + change.value + "'";
    return text;
}

std::vector<std::string> DescribeAll(const std::vector<DomChange>& changes)
{
    std::vector<std::string> texts;
    for (const DomChange& change : changes) texts.push_back(Describe(change));
    return texts;
}

class DomChangeLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Parsing happens before any test change, and the first test checks that it leaves the log
        // empty.
        HtmlParser::parseDocument(document, "<div id=a><p id=p>t</p></div><div id=b></div>");
        a = document.getElementById("a");
        b = document.getElementById("b");
        p = document.getElementById("p");
    }
    // Node ids as text, used to build the expected lines.
    std::string id(const DomNode* node) { return std::to_string(node->nodeId()); }

    DomDocument document;
    DomElement* a = nullptr;
    DomElement* b = nullptr;
    DomElement* p = nullptr;
};

TEST_F(DomChangeLogTest, LoadingThePageRecordsNothing)
{
    EXPECT_TRUE(document.changeLog().entries().empty());
    EXPECT_TRUE(document.changeLog().isRecording());
}

TEST_F(DomChangeLogTest, RecordsEachKindOfChange)
{
    p->setAttribute("class", "x");
    p->removeAttribute("class");
    static_cast<DomText*>(p->firstChild())->setData("u");
    p->moveTo(*b, nullptr);
    // The text node moved along with p; its id is kept for the text entry above.
    const std::string text = id(p->firstChild());
    b->insertAdjacentHTML("afterBegin", "<i>n</i>");
    DomNode* inserted = b->firstChild();
    std::unique_ptr<DomNode> removed = b->removeChild(*inserted);
    // afterBegin put the new i before p in b, so the added entry names p as next sibling. The
    // removal records only the parent.
    EXPECT_EQ(DescribeAll(document.changeLog().entries()),
              (std::vector<std::string>{
                  "attribute-set " + id(p) + " class 'x'",
                  "attribute-removed " + id(p) + " class",
                  "text " + text + " 'u'",
                  "moved " + id(p) + " in " + id(b),
                  "added " + id(inserted) + " in " + id(b) + " before " + id(p) + " '<i>n</i>'",
                  "removed " + id(inserted) + " in " + id(b),
              }));
}

TEST_F(DomChangeLogTest, InnerHtmlRecordsRemovalsThenAdditions)
{
    const std::string oldText = id(p->firstChild());
    // Replacing inner HTML logs one removal per old child first, then one addition per new child
    // in document order.
    p->setInnerHTML("<b>1</b>2");
    const auto& children = p->childNodes();
    EXPECT_EQ(DescribeAll(document.changeLog().entries()),
              (std::vector<std::string>{
                  "removed " + oldText + " in " + id(p),
                  "added " + id(children[0]) + " in " + id(p) + " '<b>1</b>'",
                  "added " + id(children[1]) + " in " + id(p) + " '2'",
              }));
}

TEST_F(DomChangeLogTest, DetachedNodesAreNotRecordedUntilInserted)
{
    // A node outside the document records nothing for its attribute or content changes.
    auto detached = std::make_unique<DomElement>(document, "", "span", "");
    detached->setAttribute("id", "s");
    detached->setInnerHTML("<i></i>");
    EXPECT_TRUE(document.changeLog().entries().empty());
    DomNode* inserted = a->appendChild(std::move(detached));
    // On insertion one added entry carries the node's full markup as it is then; takeEntries
    // returns and empties the log.
    EXPECT_EQ(DescribeAll(document.changeLog().takeEntries()),
              (std::vector<std::string>{"added " + id(inserted) + " in " + id(a) +
                                        " '<span id=\"s\"><i></i></span>'"}));
    EXPECT_TRUE(document.changeLog().entries().empty());
}

TEST_F(DomChangeLogTest, MovesAcrossTheDocumentBoundaryReadAsAddOrRemove)
{
    DomElement holder(document, "", "div", "");
    // holder is never put in the document. Moving p into it reads as a removal from a, and moving
    // it back in reads as an addition with full markup, not as a move.
    p->moveTo(holder, nullptr);
    p->moveTo(*b, nullptr);
    EXPECT_EQ(DescribeAll(document.changeLog().entries()),
              (std::vector<std::string>{"removed " + id(p) + " in " + id(a),
                                        "added " + id(p) + " in " + id(b) + " '<p id=\"p\">t</p>'"}));
}

TEST_F(DomChangeLogTest, NothingRecordedWhileOff)
{
    document.changeLog().setRecording(false);
    p->setAttribute("x", "1");
    EXPECT_TRUE(document.changeLog().entries().empty());
}

// A later value of the same thing on the same node replaces the entry that
// set it last; anything between keeps both.
TEST_F(DomChangeLogTest, ALaterValueOfTheSameThingReplacesTheLastEntry)
{
    // The second setData replaces the first, and class y replaces x. Class z and text uvw become
    // new entries because other entries were logged after their last ones.
    DomText* text = static_cast<DomText*>(p->firstChild());
    text->setData("u");
    text->setData("uv");
    p->setAttribute("class", "x");
    p->setAttribute("class", "y");
    p->setAttribute("title", "t");
    p->setAttribute("class", "z");
    a->setAttribute("class", "w");
    text->setData("uvw");
    EXPECT_EQ(DescribeAll(document.changeLog().entries()), (std::vector<std::string>{
                                                               "text " + id(text) + " 'uv'",
                                                               "attribute-set " + id(p) + " class 'y'",
                                                               "attribute-set " + id(p) + " title 't'",
                                                               "attribute-set " + id(p) + " class 'z'",
                                                               "attribute-set " + id(a) + " class 'w'",
                                                               "text " + id(text) + " 'uvw'",
                                                           }));
}

// Reading the log between changes neither loses nor reorders entries, and a
// later value still replaces the last entry when that was already read; what
// is read counts against the bound until drained.
TEST_F(DomChangeLogTest, ReadingBetweenChangesKeepsTheOrderAndTheReplacing)
{
    DomChangeLog& log = document.changeLog();
    p->setAttribute("class", "x");
    // Once read, an entry can still be replaced: class y replaces x, keeping the size at 1 until
    // a's title adds a second entry.
    EXPECT_EQ(log.entries().size(), 1u);
    p->setAttribute("class", "y");
    a->setAttribute("title", "t");
    EXPECT_EQ(log.entries().size(), 2u);
    a->setAttribute("title", "u");
    b->setAttribute("title", "v");
    const std::size_t bytes = log.bytes();
    EXPECT_EQ(DescribeAll(log.entries()), (std::vector<std::string>{
                                              "attribute-set " + id(p) + " class 'y'",
                                              "attribute-set " + id(a) + " title 'u'",
                                              "attribute-set " + id(b) + " title 'v'",
                                          }));
    // Each entry counts sizeof(DomChange) plus its name and value lengths: class and y give 5+1,
    // and both title entries also give 5+1.
    EXPECT_EQ(bytes, 3 * sizeof(DomChange) + 5 + 1 + 5 + 1 + 5 + 1);
    EXPECT_EQ(log.bytes(), bytes) << "reading is not draining";
    EXPECT_EQ(log.takeEntries().size(), 3u);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(log.bytes(), 0u);
}

// A log nobody drains stays within its bound: past it, it drops what it
// holds, says so, and keeps nothing until drained.
TEST_F(DomChangeLogTest, AnUndrainedLogStaysWithinItsBound)
{
    DomChangeLog& log = document.changeLog();
    // Room for four entries plus 64 bytes of names and values.
    log.setMaxBytes(4 * sizeof(DomChange) + 64);
    p->setAttribute("title", "short");
    EXPECT_FALSE(log.overflowed());
    // title and short are 5 bytes each.
    EXPECT_EQ(log.bytes(), sizeof(DomChange) + 5 + 5);
    // Ten more entries exceed four entries' worth, so the log overflows and drops everything it
    // held, p's title included.
    for (int i = 0; i < 10; ++i) a->setAttribute("n" + std::to_string(i), "v");
    EXPECT_TRUE(log.overflowed());
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(log.bytes(), 0u);
    EXPECT_TRUE(log.isRecording()) << "the page still asks for changes to be recorded";

    p->setAttribute("title", "after");
    EXPECT_TRUE(log.entries().empty()) << "an overflowed log keeps nothing until drained";
    // Draining clears the overflow flag, so recording resumes.
    log.takeEntries();
    EXPECT_FALSE(log.overflowed());
    // One 1000-byte value exceeds the bound on its own.
    p->setAttribute("title", std::string(1000, 'x'));
    EXPECT_TRUE(log.overflowed()) << "one entry larger than the bound";
    log.takeEntries();
    b->setAttribute("title", "kept");
    EXPECT_EQ(DescribeAll(log.entries()),
              (std::vector<std::string>{"attribute-set " + id(b) + " title 'kept'"}));
}

// A tree changed after the log overflowed is not serialised for it, and
// parsing markup then does not turn recording off for good.
TEST_F(DomChangeLogTest, AnOverflowedLogRecordsAgainOnceDrained)
{
    DomChangeLog& log = document.changeLog();
    // The test shows that one small attribute entry already exceeds 16 bytes.
    log.setMaxBytes(16);
    p->setAttribute("title", "t");
    ASSERT_TRUE(log.overflowed());
    // Changes made while overflowed are not serialised or kept.
    b->setInnerHTML("<i>n</i>");
    EXPECT_TRUE(log.entries().empty());
    // The bound is restored before draining so the next entries fit.
    log.setMaxBytes(DomChangeLog::defaultMaxBytes);
    log.takeEntries();
    b->setInnerHTML("<i>m</i>");
    EXPECT_EQ(log.entries().size(), 2u) << "the removal of the old content and the addition of the new";
}

}  // namespace
