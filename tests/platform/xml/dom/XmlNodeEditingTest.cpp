/*
 * Exercises editing and reading on DOM nodes: insertion, moving, fragments, removal and
 * replacement, cloning, text and value access, the names of each node type, and navigation to
 * missing relatives. Each test parses a small document with the shared helpers, edits it through
 * the node interfaces and compares the get_xml output. The expected strings show that an element
 * serialises without a trailing newline, while the whole document ends with one. NewElement
 * supplies fresh elements, made through the document and handed back as plain nodes.
 */
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

using namespace dom_test;

namespace {

// If createElement fails, the test is marked failed and a null node is returned.
ComPtr<IXMLDOMNode> NewElement(const ComPtr<IXMLDOMDocument>& document, const char* name)
{
    ComPtr<IXMLDOMElement> element;
    EXPECT_EQ(document->createElement(BStr(name), element.put()), S_OK);
    return ComPtr<IXMLDOMNode>(element.get());
}

}  // namespace

TEST(XmlNodeEditing, InsertBeforeWithoutReferenceAppends)
{
    auto document = Parse("<a><first/></a>");
    auto root = Root(document);
    ComPtr<IXMLDOMNode> first = SelectOne(root, "first");
    // An empty variant, a null variant and a null IDispatch each count as "no reference", so each
    // of the three x elements goes to the end.
    for (Variant reference : {Variant(), Variant::Null(), Variant(ComPtr<IDispatch>())}) {
        ASSERT_EQ(root->insertBefore(NewElement(document, "x").get(), reference, nullptr), S_OK);
    }
    // With a real reference, the new node goes in front of it: y lands before first, ahead of the
    // three appended x elements.
    ASSERT_EQ(root->insertBefore(NewElement(document, "y").get(), NodeVariant(first), nullptr), S_OK);
    EXPECT_EQ(Xml(root), "<a><y/><first/><x/><x/><x/></a>");
}

TEST(XmlNodeEditing, MovingANodeTakesItFromItsOldPlace)
{
    auto document = Parse("<a><b><c/></b><d/></a>");
    ComPtr<IXMLDOMNode> c = SelectOne(document, "//c"), d = SelectOne(document, "//d");
    ComPtr<IXMLDOMNode> added;
    ASSERT_EQ(d->appendChild(c.get(), added.put()), S_OK);
    // When the node already belongs to this document, appendChild hands back the very object it
    // was given, not a copy.
    EXPECT_EQ(added.get(), c.get());
    EXPECT_EQ(Xml(Root(document)), "<a><b/><d><c/></d></a>");
}

TEST(XmlNodeEditing, FragmentChildrenMoveInAndTheFragmentEmpties)
{
    auto document = Parse("<a><z/></a>");
    ComPtr<IXMLDOMNode> fragment;
    ASSERT_EQ(document->createDocumentFragment(fragment.put()), S_OK);
    fragment->appendChild(NewElement(document, "x").get(), nullptr);
    fragment->appendChild(NewElement(document, "y").get(), nullptr);
    auto root = Root(document);
    ComPtr<IXMLDOMNode> z = SelectOne(root, "z");
    ASSERT_EQ(root->insertBefore(fragment.get(), NodeVariant(z), nullptr), S_OK);
    EXPECT_EQ(Xml(root), "<a><x/><y/><z/></a>");
    VARIANT_BOOL has = VARIANT_TRUE;
    // Inserting a fragment moves its children, not the fragment itself, so the fragment is left
    // with no children.
    fragment->hasChildNodes(&has);
    EXPECT_EQ(has, VARIANT_FALSE);
}

TEST(XmlNodeEditing, InvalidInsertionsFailAndChangeNothing)
{
    auto document = Parse("<a><b/></a>");
    auto root = Root(document);
    ComPtr<IXMLDOMNode> b = SelectOne(root, "b");
    ComPtr<IXMLDOMAttribute> attribute;
    document->createAttribute(BStr("x"), attribute.put());
    ComPtr<IXMLDOMText> text;
    document->createTextNode(BStr("t"), text.put());
    ComPtr<IXMLDOMNode> other = SelectOne(Parse("<c/>"), "/c");
    struct Case {
        const char* what;
        ComPtr<IXMLDOMNode> parent;
        ComPtr<IXMLDOMNode> child;
        Variant reference;
    };
    // Each case breaks a different structural rule. In the last case the reference comes from
    // another document, so it cannot be a child of root.
    const Case cases[] = {
        {"into itself", b, b, Variant()},
        {"ancestor into descendant", b, root.get(), Variant()},
        {"attribute as child", root.get(), attribute.get(), Variant()},
        {"second document element", document.get(), NewElement(document, "second"), Variant()},
        {"text at document level", document.get(), text.get(), Variant()},
        {"into a text node", text.get(), NewElement(document, "x"), Variant()},
        {"reference not a child", root.get(), NewElement(document, "x"), NodeVariant(other)},
    };
    for (const Case& c : cases) {
        // Cleared first so that the error text taken after the call belongs to this case alone.
        error_info::Clear();
        EXPECT_TRUE(FAILED(c.parent->insertBefore(c.child.get(), c.reference, nullptr))) << c.what;
        EXPECT_FALSE(error_info::Take().empty()) << c.what;
    }
    // The unchanged serialisation shows that no failed insertion left a partial change behind.
    EXPECT_EQ(Xml(document), "<a><b/></a>\n");
}

TEST(XmlNodeEditing, NodesOfAnotherDocumentAreCopiedIn)
{
    auto source = Parse("<s><t>x</t></s>");
    auto target = Parse("<a/>");
    ComPtr<IXMLDOMNode> t = SelectOne(source, "//t"), added;
    ASSERT_EQ(Root(target)->appendChild(t.get(), added.put()), S_OK);
    // A node from another document is not moved. The returned node is a new object, and the source
    // keeps its own t.
    EXPECT_NE(added.get(), t.get());
    EXPECT_EQ(Xml(target), "<a><t>x</t></a>\n");
    EXPECT_EQ(Xml(source), "<s><t>x</t></s>\n");
}

TEST(XmlNodeEditing, RemoveAndReplaceChildReturnTheOldNode)
{
    auto document = Parse("<a><b/><c/></a>");
    auto root = Root(document);
    ComPtr<IXMLDOMNode> b = SelectOne(root, "b"), c = SelectOne(root, "c"), old;
    ASSERT_EQ(root->replaceChild(NewElement(document, "n").get(), b.get(), old.put()), S_OK);
    EXPECT_EQ(old.get(), b.get());
    EXPECT_EQ(Xml(root), "<a><n/><c/></a>");
    ASSERT_EQ(root->removeChild(c.get(), old.put()), S_OK);
    EXPECT_EQ(old.get(), c.get());
    EXPECT_EQ(Xml(root), "<a><n/></a>");
    EXPECT_EQ(root->removeChild(c.get(), old.put()), E_INVALIDARG);
}

TEST(XmlNodeEditing, TheDocumentTypeStaysBecauseEntityReferencesPointIntoIt)
{
    auto document = Parse("<!DOCTYPE a [<!ENTITY e SYSTEM 'unread.txt'>]><a>v&e;</a>");
    ComPtr<IXMLDOMNode> doctype;
    ASSERT_EQ(document->get_firstChild(doctype.put()), S_OK);
    DOMNodeType type = NODE_INVALID;
    doctype->get_nodeType(&type);
    ASSERT_EQ(type, NODE_DOCUMENT_TYPE);
    // Removing the document type fails with E_FAIL, so the reference &e; keeps its declaration.
    // The text is just v, because the external entity adds nothing to it.
    EXPECT_EQ(document->removeChild(doctype.get(), nullptr), E_FAIL);
    EXPECT_EQ(Text(document), "v");
    EXPECT_EQ(Xml(Root(document)), "<a>v&e;</a>");
}

TEST(XmlNodeEditing, CloneCopiesShallowOrDeepAndKeepsNamespaces)
{
    auto document = Parse("<a xmlns:p='urn:p'><p:b p:x='1'><c/></p:b></a>");
    // Prefixes for selections are declared separately from the document's own declarations, so p
    // must be set here before //p:b can match.
    document->setProperty(BStr("SelectionNamespaces"), Variant("xmlns:p='urn:p'"));
    ComPtr<IXMLDOMNode> b = SelectOne(document, "//p:b"), deep, shallow, attribute, attributeClone;
    ASSERT_EQ(b->cloneNode(VARIANT_TRUE, deep.put()), S_OK);
    ASSERT_EQ(b->cloneNode(VARIANT_FALSE, shallow.put()), S_OK);
    // Both clones carry the xmlns:p declaration they need now that they are no longer under a.
    // Only the deep clone keeps the c child.
    EXPECT_EQ(Xml(deep), "<p:b xmlns:p=\"urn:p\" p:x=\"1\"><c/></p:b>");
    EXPECT_EQ(Xml(shallow), "<p:b xmlns:p=\"urn:p\" p:x=\"1\"/>");
    ComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(deep->get_parentNode(parent.put()), S_FALSE);

    attribute = SelectOne(b, "@p:x");
    ASSERT_EQ(attribute->cloneNode(VARIANT_TRUE, attributeClone.put()), S_OK);
    BStr uri;
    attributeClone->get_namespaceURI(&uri);
    EXPECT_EQ(uri.str(), "urn:p");

    ComPtr<IXMLDOMNode> documentClone;
    ASSERT_EQ(document->cloneNode(VARIANT_TRUE, documentClone.put()), S_OK);
    EXPECT_EQ(Xml(documentClone), Xml(document));
    // Count finds p:b in the clone only if the clone kept the SelectionNamespaces setting along
    // with the content.
    EXPECT_EQ(Count(documentClone, "//p:b"), 1);  // the settings come along
}

TEST(XmlNodeEditing, TextAndValuesReadAndWriteLiterally)
{
    auto document = Parse("<a x='1'><b>one</b><b>two</b><!--c--></a>");
    auto root = Root(document);
    EXPECT_EQ(Text(root), "onetwo");
    Variant value;
    root->get_nodeValue(&value);
    // An element has no node value: reading it gives VT_NULL, and writing it gives E_FAIL.
    EXPECT_EQ(value.type(), VT_NULL);
    EXPECT_EQ(root->put_nodeValue(Variant("x")), E_FAIL);

    ComPtr<IXMLDOMNode> keptChild = SelectOne(root, "b");
    // put_text replaces every child with one text node. Markup characters in the new text are
    // escaped on output, not parsed.
    ASSERT_EQ(root->put_text(BStr("<&> text")), S_OK);
    EXPECT_EQ(Xml(root), "<a x=\"1\">&lt;&amp;&gt; text</a>");
    EXPECT_EQ(Text(keptChild), "one");  // the removed child lives on, detached

    ComPtr<IXMLDOMNode> attribute = SelectOne(root, "@x");
    // Attribute values are escaped for output, including the double quote that delimits them.
    ASSERT_EQ(attribute->put_nodeValue(Variant("a&b<\"")), S_OK);
    EXPECT_EQ(Xml(attribute), "x=\"a&amp;b&lt;&quot;\"");
    // put_value accepts a double and stores its text form, 2.5.
    ASSERT_EQ(attribute.query<IXMLDOMAttribute>()->put_value(Variant(2.5)), S_OK);
    EXPECT_EQ(Text(attribute), "2.5");
}

TEST(XmlNodeNames, NamesOfEveryKind)
{
    auto document = Parse("<p:a xmlns:p='urn:p' p:x='1'>t<![CDATA[c]]><!--m--><?pi d?></p:a>");
    struct Case {
        const char* path;
        const char* name;
        const char* baseName;
        const char* prefix;
        const char* uri;
        DOMNodeType type;
    };
    // Binds q rather than the document's own p. This shows that selection prefixes match by
    // namespace URI, while the names read back keep the document's prefix p.
    document->setProperty(BStr("SelectionNamespaces"), Variant("xmlns:q='urn:p'"));
    // text()[2] selects the CDATA section, which XPath treats as text but which reports its own
    // name and type. A processing instruction's name and base name are both its target, pi.
    const Case cases[] = {
        {"/q:a", "p:a", "a", "p", "urn:p", NODE_ELEMENT},
        {"/q:a/@q:x", "p:x", "x", "p", "urn:p", NODE_ATTRIBUTE},
        {"/q:a/text()[1]", "#text", "", "", "", NODE_TEXT},
        {"/q:a/text()[2]", "#cdata-section", "", "", "", NODE_CDATA_SECTION},
        {"/q:a/comment()", "#comment", "", "", "", NODE_COMMENT},
        {"/q:a/processing-instruction()", "pi", "pi", "", "", NODE_PROCESSING_INSTRUCTION},
        {"/", "#document", "", "", "", NODE_DOCUMENT},
    };
    for (const Case& c : cases) {
        ComPtr<IXMLDOMNode> node = SelectOne(document, c.path);
        ASSERT_TRUE(node) << c.path;
        BStr baseName, prefix, uri;
        DOMNodeType type = NODE_INVALID;
        node->get_baseName(&baseName);
        node->get_prefix(&prefix);
        node->get_namespaceURI(&uri);
        node->get_nodeType(&type);
        EXPECT_EQ(Name(node), c.name);
        EXPECT_EQ(baseName.str(), c.baseName) << c.path;
        EXPECT_EQ(prefix.str(), c.prefix) << c.path;
        EXPECT_EQ(uri.str(), c.uri) << c.path;
        EXPECT_EQ(type, c.type) << c.path;
    }
}

TEST(XmlNodeNavigation, MissingRelativesAreNullWithSFalse)
{
    auto document = Parse("<a x='1'><b/></a>");
    ComPtr<IXMLDOMNode> b = SelectOne(document, "//b"), attribute = SelectOne(document, "/a/@x"), out;
    EXPECT_EQ(b->get_firstChild(out.put()), S_FALSE);
    EXPECT_FALSE(out);
    EXPECT_EQ(b->get_nextSibling(out.put()), S_FALSE);
    EXPECT_EQ(attribute->get_parentNode(out.put()), S_FALSE);
    EXPECT_EQ(document->get_parentNode(out.put()), S_FALSE);
    ComPtr<IXMLDOMNamedNodeMap> map;
    // An element without attributes still gets S_OK and a map, unlike the missing relatives above,
    // which give S_FALSE.
    EXPECT_EQ(b->get_attributes(map.put()), S_OK);
    // Despite its name, this holds the a element, whose b child makes hasChildNodes true.
    ComPtr<IXMLDOMNode> text = SelectOne(document, "/a");
    VARIANT_BOOL has = 0;
    text->hasChildNodes(&has);
    EXPECT_EQ(has, VARIANT_TRUE);
}
