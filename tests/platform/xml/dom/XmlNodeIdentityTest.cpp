/*
 * Checks that the DOM layer keeps one COM object per underlying libxml2 node, and that node
 * objects keep their tree alive. The identity tests reach the same node by several routes and
 * compare IdentityOf results. They also use the xml_bridge functions to move between libxml2 nodes
 * and their wrappers. The lifetime tests drop documents, remove or replace subtrees, and free or
 * adopt libxml2 documents directly. They then check which node objects can still read their
 * content and which fail with E_FAIL.
 */
#include <libxml/parser.h>

#include "platform/xml/dom/XmlNodeBridge.h"
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

using namespace dom_test;

TEST(XmlNodeIdentity, EveryPathToANodeGivesTheSameObject)
{
    auto document = Parse("<a><b id='1'><c/></b></a>");
    auto root = Root(document);
    ComPtr<IXMLDOMNode> viaChild, viaSelect, viaParent, c;
    // Four routes to b: the first child of the root, an XPath selection, the parent of c, and the
    // first item of the child list.
    root->get_firstChild(viaChild.put());
    viaSelect = SelectOne(document, "/a/b");
    c = SelectOne(document, "//c");
    c->get_parentNode(viaParent.put());
    ComPtr<IXMLDOMNodeList> children;
    root->get_childNodes(children.put());
    ComPtr<IXMLDOMNode> viaList;
    children->get_item(0, viaList.put());

    EXPECT_EQ(IdentityOf(viaChild), IdentityOf(viaSelect));
    EXPECT_EQ(IdentityOf(viaChild), IdentityOf(viaParent));
    EXPECT_EQ(IdentityOf(viaChild), IdentityOf(viaList));
    // Beyond matching identities, the interface pointers themselves are equal here.
    EXPECT_EQ(viaChild.get(), viaSelect.get());

    ComPtr<IXMLDOMNode> documentAgain;
    root->get_parentNode(documentAgain.put());
    EXPECT_EQ(IdentityOf(documentAgain), IdentityOf(document));
    // Wrapping the libxml2 node behind an existing object returns that same object, not a new
    // wrapper.
    EXPECT_EQ(xml_bridge::WrapNode(xml_bridge::NodeOf(viaChild.get())).get(), viaChild.get());
}

TEST(XmlNodeIdentity, AttributesAndDeclarationsKeepTheirIdentity)
{
    auto document = Parse("<a xmlns:p='urn:p' p:x='1'/>");
    auto root = Root(document);
    ComPtr<IXMLDOMAttribute> first, second, declaration, declarationAgain;
    root->getAttributeNode(BStr("p:x"), first.put());
    ComPtr<IXMLDOMNode> selected = SelectOne(root, "@*");
    EXPECT_EQ(IdentityOf(first), IdentityOf(selected));
    // A namespace declaration has no libxml2 node of its own, so NodeOf gives null below. Asking
    // for it twice still yields a single identity.
    root->getAttributeNode(BStr("xmlns:p"), declaration.put());
    root->getAttributeNode(BStr("xmlns:p"), declarationAgain.put());
    ASSERT_TRUE(declaration);
    EXPECT_EQ(IdentityOf(declaration), IdentityOf(declarationAgain));
    EXPECT_EQ(xml_bridge::NodeOf(declaration.get()), nullptr);
}

TEST(XmlNodeIdentity, InterfacesFollowTheNodeType)
{
    // Both text() entries answer to IXMLDOMText, the second being the CDATA section. The comment
    // answers to none of the four interfaces checked.
    auto document = Parse("<a x='1'>t<![CDATA[c]]><!--m--><?p d?></a>");
    struct Case {
        const char* path;
        bool element, attribute, text, instruction;
    };
    const Case cases[] = {
        {"/a", true, false, false, false},
        {"/a/@x", false, true, false, false},
        {"/a/text()[1]", false, false, true, false},
        {"/a/text()[2]", false, false, true, false},
        {"/a/comment()", false, false, false, false},
        {"/a/processing-instruction()", false, false, false, true},
    };
    for (const Case& c : cases) {
        ComPtr<IXMLDOMNode> node = SelectOne(document, c.path);
        ASSERT_TRUE(node) << c.path;
        EXPECT_EQ(bool(node.query<IXMLDOMElement>()), c.element) << c.path;
        EXPECT_EQ(bool(node.query<IXMLDOMAttribute>()), c.attribute) << c.path;
        EXPECT_EQ(bool(node.query<IXMLDOMText>()), c.text) << c.path;
        EXPECT_EQ(bool(node.query<IXMLDOMProcessingInstruction>()), c.instruction) << c.path;
        EXPECT_FALSE(node.query<IXMLDOMDocument>()) << c.path;
    }
}

TEST(XmlNodeLifetime, NodeOutlivesTheLastDocumentReference)
{
    ComPtr<IXMLDOMNode> node;
    {
        // The document goes out of scope at the end of this block, leaving node as the only
        // reference into the tree.
        auto document = Parse("<a><b>kept</b></a>");
        node = SelectOne(document, "//b");
    }
    EXPECT_EQ(Text(node), "kept");
    ComPtr<IXMLDOMDocument> owner;
    // The owner document is still reachable from the node and still holds the original root.
    ASSERT_EQ(node->get_ownerDocument(owner.put()), S_OK);
    EXPECT_EQ(Name(Root(owner)), "a");
}

TEST(XmlNodeLifetime, RemovedNodeOutlivesItsFormerParent)
{
    ComPtr<IXMLDOMNode> removed, grandchild;
    {
        auto document = Parse("<a><b><c>deep</c></b></a>");
        ComPtr<IXMLDOMNode> b = SelectOne(document, "/a/b");
        grandchild = SelectOne(document, "//c");
        ASSERT_EQ(Root(document)->removeChild(b.get(), removed.put()), S_OK);
        // The removed subtree is already gone from the document's selections before the document
        // reference is dropped.
        EXPECT_EQ(Count(document, "//c"), 0);
    }
    ComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(removed->get_parentNode(parent.put()), S_FALSE);
    removed.reset();
    // The detached subtree stays alive as long as a node inside it is held.
    grandchild->get_parentNode(parent.put());
    EXPECT_EQ(Name(parent), "b");
    EXPECT_EQ(Text(grandchild), "deep");
}

TEST(XmlNodeLifetime, ReplacedContentStaysReadableThroughLiveNodes)
{
    auto document = Parse("<old><kept>value</kept></old>");
    ComPtr<IXMLDOMNode> oldRoot(Root(document).get());
    ComPtr<IXMLDOMNode> kept = SelectOne(document, "//kept");

    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Loading new XML replaces the tree, while kept and oldRoot still point into the old one.
    ASSERT_EQ(document->loadXML(BStr("<new/>"), &loaded), S_OK);
    EXPECT_EQ(Name(Root(document)), "new");
    EXPECT_EQ(Text(kept), "value");
    ComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(oldRoot->get_parentNode(parent.put()), S_FALSE);  // no longer in the document
    // Content from the old tree is copied when it goes into the new one.
    ComPtr<IXMLDOMNode> added;
    ASSERT_EQ(Root(document)->appendChild(kept.get(), added.put()), S_OK);
    // A node from the old tree is copied in, so the added node is a different object from kept.
    EXPECT_NE(IdentityOf(added), IdentityOf(kept));
    EXPECT_EQ(Xml(document), "<new><kept>value</kept></new>\n");
    // The malformed load returns S_FALSE, yet the added node still reads its text afterwards.
    ASSERT_EQ(document->loadXML(BStr("<<"), &loaded), S_FALSE);
    EXPECT_EQ(Text(added), "value");
}

TEST(XmlNodeLifetime, CreatedNodesNeverInsertedAreFreedWithTheirObjects)
{
    auto document = NewDocument();
    // Each pass drops its element and text at the end of the loop body. Nothing was inserted into
    // the document, so nothing else holds them.
    for (int i = 0; i < 1000; ++i) {
        ComPtr<IXMLDOMElement> element;
        ASSERT_EQ(document->createElement(BStr("e"), element.put()), S_OK);
        ComPtr<IXMLDOMText> text;
        document->createTextNode(BStr("t"), text.put());
        element->appendChild(text.get(), nullptr);
        element->setAttribute(BStr("a"), Variant(i));
    }
    ComPtr<IXMLDOMElement> element;
    document->createElement(BStr("e"), element.put());
    ComPtr<IXMLDOMText> text;
    document->createTextNode(BStr("t"), text.put());
    element->appendChild(text.get(), nullptr);
    element.reset();  // the text keeps its parent alive
    ComPtr<IXMLDOMNode> parent;
    ASSERT_EQ(text->get_parentNode(parent.put()), S_OK);
    EXPECT_EQ(Xml(parent), "<e>t</e>");
}

TEST(XmlNodeLifetime, ForeignDocumentNodesBecomeInertWhenTheirOwnerFreesThem)
{
    // 11 is the byte length of the literal document handed to libxml2.
    xmlDocPtr foreign = xmlReadMemory("<x><y/></x>", 11, nullptr, nullptr, 0);
    ComPtr<IXMLDOMNode> y = xml_bridge::WrapNode(xmlDocGetRootElement(foreign)->children);
    ASSERT_TRUE(y);
    EXPECT_EQ(Name(y), "y");
    ComPtr<IXMLDOMDocument> owner;
    y->get_ownerDocument(owner.put());
    // The document is freed outside the DOM layer. Afterwards, both the wrapper for y and its
    // owner document answer E_FAIL, with error information.
    xmlFreeDoc(foreign);
    BStr name;
    EXPECT_EQ(y->get_nodeName(&name), E_FAIL);
    EXPECT_FALSE(error_info::Take().empty());
    ComPtr<IXMLDOMElement> root;
    EXPECT_EQ(owner->get_documentElement(root.put()), E_FAIL);
}

TEST(XmlNodeLifetime, AdoptedDocumentIsFreedWithItsObjects)
{
    xmlDocPtr result = xmlReadMemory("<r>1</r>", 8, nullptr, nullptr, 0);
    // AdoptDocument hands the libxml2 document over to a DOM object, and NodeOf that object is the
    // document pointer itself. The test does not free result.
    ComPtr<IXMLDOMDocument> document = xml_bridge::AdoptDocument(result);
    EXPECT_EQ(Text(document), "1");
    EXPECT_EQ(xml_bridge::NodeOf(document.get()), reinterpret_cast<xmlNodePtr>(result));
}

TEST(XmlNodeLifetime, DeclarationObjectKeepsItsDetachedElementAlive)
{
    auto document = Parse("<a><b xmlns:p='urn:p'/></a>");
    ComPtr<IXMLDOMAttribute> declaration;
    {
        ComPtr<IXMLDOMNode> b = SelectOne(document, "//b");
        b.query<IXMLDOMElement>()->getAttributeNode(BStr("xmlns:p"), declaration.put());
        ASSERT_EQ(Root(document)->removeChild(b.get(), nullptr), S_OK);
    }
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Replacing the content and then dropping the document leaves the declaration object as the
    // only holder of the detached b. It still serialises.
    document->loadXML(BStr("<other/>"), &loaded);
    document.reset();
    EXPECT_EQ(Xml(declaration), "xmlns:p=\"urn:p\"");
}
