// The document finds a node by its id (what the change log and a live view
// name nodes by) as a walk of the tree would, through any edits.
#include <gtest/gtest.h>

#include <memory>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/html/HtmlParser.h"

namespace {

class DomNodeIdIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HtmlParser::parseDocument(document, "<body><div id=a><p id=b>1</p></div><i id=c></i></body>");
    }
    DomElement* byId(const char* id) { return document.getElementById(id); }

    DomDocument document;
};

TEST_F(DomNodeIdIndexTest, FindsTheDocumentAndEveryNodeOfTheTree)
{
    EXPECT_EQ(document.nodeWithId(DomDocument::documentNodeId), &document);
    for (const char* id : {"a", "b", "c"}) EXPECT_EQ(document.nodeWithId(byId(id)->nodeId()), byId(id)) << id;
    DomNode* text = byId("b")->firstChild();
    EXPECT_EQ(document.nodeWithId(text->nodeId()), text);
    EXPECT_EQ(document.nodeWithId(0), nullptr);
    EXPECT_EQ(document.nodeWithId(999999), nullptr);
}

TEST_F(DomNodeIdIndexTest, FindsNodesMadeAfterwardsAndForgetsNodesFreed)
{
    ASSERT_NE(document.nodeWithId(byId("a")->nodeId()), nullptr);  // the index is kept from here on
    byId("a")->setInnerHTML("<span id=new>x</span>");
    DomElement* added = byId("new");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(document.nodeWithId(added->nodeId()), added);
    const std::uint64_t freedId = added->nodeId();
    const std::uint64_t freedTextId = added->firstChild()->nodeId();
    byId("a")->setInnerHTML("");  // the former content is handed back and freed here
    EXPECT_EQ(document.nodeWithId(freedId), nullptr);
    EXPECT_EQ(document.nodeWithId(freedTextId), nullptr);
}

TEST_F(DomNodeIdIndexTest, FindsANodeThatWasOutOfTheTreeWhenTheIndexWasMade)
{
    DomElement* italic = byId("c");
    std::unique_ptr<DomNode> detached = italic->parentNode()->removeChild(*italic);
    const std::uint64_t id = detached->nodeId();
    EXPECT_EQ(document.nodeWithId(id), nullptr);
    DomNode* back = byId("a")->appendChild(std::move(detached));
    EXPECT_EQ(document.nodeWithId(id), back);
}

}  // namespace
