/*
 * Tests how an IMDGraph reads and writes node values. A node's value is its leading text, writes
 * replace that text and leave comments and elements in place, and text XML cannot hold is refused
 * without changing anything. Further tests cover the targets that cannot take a value, whether a
 * calculate is present, and access through IDispatch by name. Each table case reloads its
 * document, so no case sees another's writes.
 */
#include <vector>

#include "platform/com/ErrorInfo.h"
#include "tests/engine/model/GraphTestSupport.h"

namespace graph_test {
namespace {

class GraphValues : public GraphTest {
protected:
    // Serialises the selected node so a case can compare the whole subtree after a write;
    // get_xml's result is not checked.
    std::string Xml(const std::string& path) const
    {
        BStr xml;
        Node(path)->get_xml(&xml);
        return xml.str();
    }
};

TEST_F(GraphValues, ANodeReadsAsItsText)
{
    struct Case {
        std::string xml, path, value;
    };
    // The value is the text and CDATA before the first element child, with comments skipped.
    // "lead<b>inner</b>tail" reads "lead" and "<b>inner</b>tail" reads empty. Attribute, text and
    // comment nodes read their own content.
    const std::vector<Case> cases{
        {"<d><a>12</a></d>", "/d/a", "12"},
        {"<d><a>12<!--c-->34</a></d>", "/d/a", "1234"},
        {"<d><a>12<![CDATA[<34>]]></a></d>", "/d/a", "12<34>"},
        {"<d><a/></d>", "/d/a", ""},
        {"<d><a>lead<b>inner</b>tail</a></d>", "/d/a", "lead"},
        {"<d><a><b>inner</b>tail</a></d>", "/d/a", ""},
        {"<d a='v'/>", "/d/@a", "v"},
        {"<d><a>t</a></d>", "/d/a/text()", "t"},
        {"<d><!--note--></d>", "/d/comment()", "note"},
    };
    for (const auto& c : cases) {
        Load(c.xml);
        EXPECT_EQ(Value(c.path), c.value) << c.xml;
    }
}

TEST_F(GraphValues, AMissingNodeReadsEmptyAndADocumentHasNoValue)
{
    Load("<d/>");
    Variant value;
    // A null node reads as an empty string with S_OK, while the document node itself fails with
    // E_FAIL.
    EXPECT_EQ(graph->getNodeValue(nullptr, &value), S_OK);
    EXPECT_EQ(value, Variant(""));
    EXPECT_EQ(graph->getNodeValue(ComPtr<IUnknown>(document).get(), &value), E_FAIL);
}

TEST_F(GraphValues, WritingReplacesTheTextAndKeepsTheRest)
{
    struct Case {
        std::string xml, path, value;
        HRESULT result;
        std::string after;  // the xml of /d
    };
    // Writing removes the text read as the value and puts the new text first. "12<!--c-->34" set
    // to "99" becomes "99<!--c-->". Writing the current value returns S_FALSE and changes nothing,
    // even across a comment, since "12<!--c-->34" already reads "1234".
    const std::vector<Case> cases{
        {"<d><a>12<!--c-->34</a></d>", "/d/a", "99", S_OK, "<d><a>99<!--c--></a></d>"},
        {"<d><a>1<![CDATA[2]]></a></d>", "/d/a", "x", S_OK, "<d><a>x</a></d>"},
        {"<d><a/></d>", "/d/a", "x", S_OK, "<d><a>x</a></d>"},
        {"<d><a><!--c--></a></d>", "/d/a", "x", S_OK, "<d><a>x<!--c--></a></d>"},
        {"<d><a>lead<b/></a></d>", "/d/a", "new", S_OK, "<d><a>new<b/></a></d>"},
        {"<d><a><b/></a></d>", "/d/a", "new", S_OK, "<d><a>new<b/></a></d>"},
        {"<d a='1'/>", "/d/@a", "2", S_OK, "<d a=\"2\"/>"},
        {"<d><a>same</a></d>", "/d/a", "same", S_FALSE, "<d><a>same</a></d>"},
        {"<d><a>12<!--c-->34</a></d>", "/d/a", "1234", S_FALSE, "<d><a>12<!--c-->34</a></d>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Load(c.xml);
        EXPECT_EQ(graph->setNodeValue(Identity(c.path).get(), Variant(c.value)), c.result);
        EXPECT_EQ(Xml("/d"), c.after);
        EXPECT_EQ(Value(c.path), c.value);
    }
}

TEST_F(GraphValues, ValuesXmlCannotHoldAreRefusedAndChangeNothing)
{
    struct Case {
        std::string value, reason;
    };
    // Each reason is a fragment the error message must contain; byte positions count from 1, so in
    // "a\x01b" the second byte is named.
    const std::vector<Case> refused{
        {"a\x01"
         "b",
         "byte 2 is U+0001, a character XML cannot hold"},
        {std::string("a\0b", 3), "byte 2 is U+0000"},
        {"\x1F", "byte 1 is U+001F"},
        {"ok\xEF\xBF\xBE", "byte 3 is U+FFFE"},
        {"\xFF", "byte 1 is not UTF-8 text"},
        {"a\xC0\xAF", "byte 2 is not UTF-8 text"},
        {"\xED\xA0\x80", "byte 1 is not UTF-8 text"},
        {"\xF4\x90\x80\x80", "byte 1 is not UTF-8 text"},
        {"cut \xE2\x82", "byte 5 is not UTF-8 text"},
    };
    // Every refused value is tried on an element, an attribute and a text node.
    for (const std::string path : {"/d/a", "/d/@b", "/d/a/text()"}) {
        for (const auto& c : refused) {
            SCOPED_TRACE(path + " " + c.reason);
            Load("<d b='1'><a>old</a></d>");
            EXPECT_EQ(graph->setNodeValue(Identity(path).get(), Variant(c.value)), E_INVALIDARG);
            // The first refusal must name its reason; the second call's message is taken but not
            // checked.
            EXPECT_NE(error_info::Take().find(c.reason), std::string::npos);
            EXPECT_EQ(graph->setNodeValueAndMark(Identity(path).get(), Variant(c.value)), E_INVALIDARG);
            error_info::Take();
            // Neither refused call may have touched the document.
            EXPECT_EQ(Xml("/d"), "<d b=\"1\"><a>old</a></d>");
        }
    }
    // These values sit next to the refused ones, and each must be written and read back byte for
    // byte.
    const std::vector<std::string> accepted{"\t\n\r", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF", "caf\xC3\xA9",
                                            "\xED\x9F\xBF"};
    for (const auto& value : accepted) {
        Load("<d><a>old</a></d>");
        EXPECT_EQ(graph->setNodeValue(Identity("/d/a").get(), Variant(value)), S_OK) << value;
        EXPECT_EQ(Value("/d/a"), value);
    }
}

TEST_F(GraphValues, OnlyNodesWriteValues)
{
    Load("<d/>");
    // The document as a target writes nothing and returns S_FALSE; an object that is no node fails
    // with E_FAIL.
    EXPECT_EQ(graph->setNodeValue(ComPtr<IUnknown>(document).get(), Variant("x")), S_FALSE);
    EXPECT_EQ(graph->setNodeValue(ComPtr<IUnknown>(evaluator).get(), Variant("x")), E_FAIL);
}

TEST_F(GraphValues, ACalculateReportsWhetherItHasAnExpression)
{
    Load("<d><a>1</a><b/></d>");
    // The calculate on b reads its sibling a through the relative path.
    ASSERT_EQ(Insert(mdg::MipKind::Calculate, "/d/b", "../a"), S_OK);
    EXPECT_TRUE(Ask(&IMDGraph::hasCalculate, "/d/b"));
    EXPECT_FALSE(Ask(&IMDGraph::hasCalculate, "/d/a"));  // a value vertex only
}

// Page script drives the graph by name: every member of its interface
// answers, with ids in the interface's order.
TEST_F(GraphValues, ScriptReachesEveryMemberByNameInOrder)
{
    // Index `slot` must get DISPID slot + 1, so evaluate is 1 and Evaluator is 27; reordering or
    // inserting a member shifts every later id.
    const char* const members[] = {"evaluate",
                                   "insertCalculate",
                                   "insertReadonly",
                                   "insertConstraint",
                                   "insertRequired",
                                   "insertRelevant",
                                   "markNodeAsChanged",
                                   "rebuild",
                                   "recalculate",
                                   "clear",
                                   "clearDispatchFlags",
                                   "setNodeValue",
                                   "setNodeValueAndMark",
                                   "getNodeValue",
                                   "isValid",
                                   "shouldDispatchValid",
                                   "isReadonly",
                                   "shouldDispatchReadonly",
                                   "isRelevant",
                                   "shouldDispatchRelevant",
                                   "isRequired",
                                   "shouldDispatchRequired",
                                   "shouldDispatchValueChanged",
                                   "hasCalculate",
                                   "pruneInstance",
                                   "SchemaHandler",
                                   "Evaluator"};
    for (std::size_t slot = 0; slot < std::size(members); ++slot) {
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(graph->GetIDsOfNames(members[slot], &id), S_OK) << members[slot];
        EXPECT_EQ(id, static_cast<DISPID>(slot + 1)) << members[slot];
    }

    Load("<d><a>20</a><b/></d>");
    // The node goes in as an IDispatch variant, as page script would pass it.
    const Variant b(ComPtr<IDispatch>(Node("/d/b").get()));
    const Variant calculate(IdentityOf(Analyzer("../a * 2", STRING_TYPE)));
    Variant result;
    // The arguments follow Insert: analyzer, empty resolver, node, index 0 and count 1.
    ASSERT_EQ(InvokeByName(graph.get(), "insertCalculate", DISPATCH_METHOD,
                           {calculate, Variant(), b, Variant(0), Variant(1)}, &result),
              S_OK);
    ASSERT_EQ(InvokeByName(graph.get(), "rebuild", DISPATCH_METHOD, {}, &result), S_OK);
    ASSERT_EQ(InvokeByName(graph.get(), "recalculate", DISPATCH_METHOD, {}, &result), S_OK);
    ASSERT_EQ(InvokeByName(graph.get(), "getNodeValue", DISPATCH_METHOD, {b}, &result), S_OK);
    // 20 * 2 reads back as the string "40", because the calculate was compiled as STRING_TYPE.
    EXPECT_EQ(result, Variant("40"));
    ASSERT_EQ(InvokeByName(graph.get(), "evaluate", DISPATCH_METHOD,
                           {Variant("../a + 1"), b, Variant(2), Variant(), Variant(1), Variant(0)}, &result),
              S_OK);
    // From b, "../a + 1" is 20 + 1, returned as the double 21.
    EXPECT_EQ(result, Variant(21.0));
    ASSERT_EQ(InvokeByName(graph.get(), "pruneInstance", DISPATCH_METHOD,
                           {Variant(ComPtr<IDispatch>(Node("/d").get())), Variant("")}, &result),
              S_OK);
    // pruneInstance on /d with an empty string answers with a dispatch that must expose
    // IXMLDOMDocument.
    ASSERT_EQ(result.type(), VT_DISPATCH);
    EXPECT_TRUE(ComPtr<IDispatch>(result.asDispatch()).query<IXMLDOMDocument>());

    // A node argument that is no node is refused before the graph runs.
    EXPECT_EQ(InvokeByName(graph.get(), "isValid", DISPATCH_METHOD, {Variant("/d/b")}, &result),
              DISP_E_TYPEMISMATCH);
    // setNodeValue called with only the node argument fails with DISP_E_BADPARAMCOUNT.
    EXPECT_EQ(InvokeByName(graph.get(), "setNodeValue", DISPATCH_METHOD, {b}, &result), DISP_E_BADPARAMCOUNT);
}

}  // namespace
}  // namespace graph_test
