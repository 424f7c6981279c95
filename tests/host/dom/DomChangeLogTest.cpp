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
    static const char* kinds[] = {"added", "removed", "moved", "attribute-set", "attribute-removed", "text"};
    std::string text = kinds[static_cast<int>(change.kind)];
    text += " " + std::to_string(change.node);
    if (change.parent) text += " in " + std::to_string(change.parent);
    if (change.nextSibling) text += " before " + std::to_string(change.nextSibling);
    if (!change.name.empty()) text += " " + change.name;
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
        HtmlParser::parseDocument(document, "<div id=a><p id=p>t</p></div><div id=b></div>");
        a = document.getElementById("a");
        b = document.getElementById("b");
        p = document.getElementById("p");
    }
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
    const std::string text = id(p->firstChild());
    b->insertAdjacentHTML("afterBegin", "<i>n</i>");
    DomNode* inserted = b->firstChild();
    std::unique_ptr<DomNode> removed = b->removeChild(*inserted);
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
    auto detached = std::make_unique<DomElement>(document, "", "span", "");
    detached->setAttribute("id", "s");
    detached->setInnerHTML("<i></i>");
    EXPECT_TRUE(document.changeLog().entries().empty());
    DomNode* inserted = a->appendChild(std::move(detached));
    EXPECT_EQ(DescribeAll(document.changeLog().takeEntries()),
              (std::vector<std::string>{"added " + id(inserted) + " in " + id(a) +
                                        " '<span id=\"s\"><i></i></span>'"}));
    EXPECT_TRUE(document.changeLog().entries().empty());
}

TEST_F(DomChangeLogTest, MovesAcrossTheDocumentBoundaryReadAsAddOrRemove)
{
    DomElement holder(document, "", "div", "");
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

}  // namespace
