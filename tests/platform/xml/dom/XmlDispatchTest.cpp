/*
 * Drives the DOM through late-bound, by-name calls the way a script host would. The test walks
 * from a document to nodes and node lists, reads and writes properties, calls methods and checks
 * the resulting markup. It also checks the error codes for names that are unknown and for names
 * that belong to other node kinds.
 */
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

using namespace dom_test;

namespace {

// Calls the member named name with the given flags and expects S_OK; on failure the message shows
// the member name and error_info::Peek.
Variant Call(IDispatch* object, const char* name, std::uint16_t flags, DispatchArguments arguments = {})
{
    Variant result;
    EXPECT_EQ(InvokeByName(object, name, flags, arguments, &result), S_OK)
        << name << ": " << error_info::Peek();
    return result;
}

}  // namespace

TEST(XmlDispatch, ScriptStyleWalkThroughDocumentNodesAndLists)
{
    auto document = Parse("<a n='1'><b>x</b><b>y</b></a>");
    // The name is given in upper case, so the test relies on member lookup ignoring case.
    Variant root = Call(document.get(), "DOCUMENTELEMENT", DISPATCH_PROPERTYGET);
    ASSERT_EQ(root.type(), VT_DISPATCH);
    EXPECT_EQ(Call(root.asDispatch(), "nodeName", DISPATCH_PROPERTYGET).asString().str(), "a");
    EXPECT_EQ(Call(root.asDispatch(), "nodeType", DISPATCH_PROPERTYGET).asInt(), NODE_ELEMENT);
    EXPECT_EQ(Call(root.asDispatch(), "getAttribute", DISPATCH_METHOD, {Variant("n")}).asString().str(), "1");
    Call(root.asDispatch(), "setAttribute", DISPATCH_METHOD, {Variant("m"), Variant(2)});

    Variant list = Call(root.asDispatch(), "selectNodes", DISPATCH_METHOD, {Variant("b")});
    EXPECT_EQ(Call(list.asDispatch(), "length", DISPATCH_PROPERTYGET).asInt(), 2);
    // Index 1 picks the second b, whose text is "y".
    Variant second = Call(list.asDispatch(), "item", DISPATCH_METHOD, {Variant(1)});
    EXPECT_EQ(Call(second.asDispatch(), "text", DISPATCH_PROPERTYGET).asString().str(), "y");
    Call(second.asDispatch(), "text", DISPATCH_PROPERTYPUT, {Variant("z")});

    Variant created = Call(document.get(), "createElement", DISPATCH_METHOD, {Variant("c")});
    Call(root.asDispatch(), "appendChild", DISPATCH_METHOD, {created});
    // The document's xml ends with a newline after the root element.
    EXPECT_EQ(Call(document.get(), "xml", DISPATCH_PROPERTYGET).asString().str(),
              "<a n=\"1\" m=\"2\"><b>x</b><b>z</b><c/></a>\n");
    // A query that finds nothing returns a VT_DISPATCH holding null, not an empty variant.
    Variant missing = Call(root.asDispatch(), "selectSingleNode", DISPATCH_METHOD, {Variant("nothing")});
    EXPECT_EQ(missing.type(), VT_DISPATCH);
    EXPECT_EQ(missing.asDispatch(), nullptr);
}

TEST(XmlDispatch, MembersOfOtherNodeKindsAreNotFound)
{
    auto document = Parse("<a>t</a>");
    ComPtr<IXMLDOMNode> text = SelectOne(document, "/a/text()");
    Variant result;
    // A member that other node kinds have gives DISP_E_MEMBERNOTFOUND on a text node, while a name
    // no node kind has gives DISP_E_UNKNOWNNAME.
    EXPECT_EQ(InvokeByName(text.get(), "getAttribute", DISPATCH_METHOD, {Variant("x")}, &result),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(InvokeByName(text.get(), "documentElement", DISPATCH_PROPERTYGET, {}, &result),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(InvokeByName(text.get(), "noSuchMember", DISPATCH_PROPERTYGET, {}, &result),
              DISP_E_UNKNOWNNAME);
    ComPtr<IXMLDOMParseError> error;
    document->get_parseError(error.put());
    // Reading errorCode through dispatch after a good parse gives 0.
    EXPECT_EQ(Call(error.get(), "errorCode", DISPATCH_PROPERTYGET).asInt(), 0);
}
