/*
 * Checks how an element's attribute map orders namespace declarations and plain attributes, and
 * how qualified lookup finds them by namespace URI. It also covers setting, reading and removing
 * attributes and declarations, and moving attribute nodes from one element to another. Documents
 * are built with Parse and inspected through Root, Xml, Text, SelectOne and Count. The tests
 * compare HRESULTs and serialized markup.
 */
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

using namespace dom_test;

namespace {

// Lists the map's items in index order as "name=text", so one vector comparison checks both order
// and values; the results of get_length and get_item are not checked.
std::vector<std::string> AttributeNames(const ComPtr<IXMLDOMElement>& element)
{
    ComPtr<IXMLDOMNamedNodeMap> map;
    EXPECT_EQ(element->get_attributes(map.put()), S_OK);
    long length = 0;
    map->get_length(&length);
    std::vector<std::string> names;
    for (long i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> item;
        map->get_item(i, item.put());
        BStr value;
        item->get_text(&value);
        names.push_back(Name(item) + "=" + value.str());
    }
    return names;
}

}  // namespace

TEST(XmlAttributes, MapListsDeclarationsThenAttributesInDocumentOrder)
{
    auto document = Parse(
        "<a z='1' xmlns='urn:d' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
        "xsi:type='t' b='2'/>");
    auto root = Root(document);
    // z comes before the declarations in the source text, yet both the map and the serialized form
    // put the two xmlns declarations first and keep the other attributes in source order.
    EXPECT_EQ(AttributeNames(root),
              (std::vector<std::string>{"xmlns=urn:d", "xmlns:xsi=http://www.w3.org/2001/XMLSchema-instance",
                                        "z=1", "xsi:type=t", "b=2"}));
    EXPECT_EQ(Xml(root),
              "<a xmlns=\"urn:d\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" z=\"1\" "
              "xsi:type=\"t\" b=\"2\"/>");
}

TEST(XmlAttributes, QualifiedItemFindsAttributesAndDeclarationsByNamespace)
{
    auto document =
        Parse("<a xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='t' type='plain'/>");
    ComPtr<IXMLDOMNamedNodeMap> map;
    Root(document)->get_attributes(map.put());
    struct Case {
        const char* baseName;
        const char* uri;
        const char* expectedXml;
    };
    // The last row has no expected markup, so its lookup must miss; the third row finds the xsi
    // declaration by its local name under the xmlns namespace URI.
    const Case cases[] = {
        {"type", "http://www.w3.org/2001/XMLSchema-instance", "xsi:type=\"t\""},
        {"type", "", "type=\"plain\""},
        {"xsi", "http://www.w3.org/2000/xmlns/", "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""},
        {"type", "urn:other", nullptr},
    };
    for (const Case& c : cases) {
        ComPtr<IXMLDOMNode> item;
        HRESULT hr = map->getQualifiedItem(BStr(c.baseName), BStr(c.uri), item.put());
        // A miss gives S_FALSE with a null item, not an error code.
        if (!c.expectedXml) {
            EXPECT_EQ(hr, S_FALSE) << c.baseName;
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.baseName << " " << c.uri;
        EXPECT_EQ(Xml(item), c.expectedXml);
    }
}

TEST(XmlAttributes, SetAttributeDeclaresNamespacesAndBindsPrefixes)
{
    auto document = Parse("<a/>");
    auto root = Root(document);
    ASSERT_EQ(root->setAttribute(BStr("xmlns:p"), Variant("urn:p")), S_OK);
    // Non-string values are written as text: 7 becomes "7" and true becomes "true".
    ASSERT_EQ(root->setAttribute(BStr("p:x"), Variant(7)), S_OK);
    ASSERT_EQ(root->setAttribute(BStr("plain"), Variant(true)), S_OK);
    EXPECT_EQ(Xml(root), "<a xmlns:p=\"urn:p\" p:x=\"7\" plain=\"true\"/>");

    // The query prefix q differs from the document's prefix p, so the match goes by namespace URI
    // and not by prefix.
    document->setProperty(BStr("SelectionNamespaces"), Variant("xmlns:q='urn:p'"));
    ComPtr<IXMLDOMNode> attribute = SelectOne(document, "/a/@q:x");
    ASSERT_TRUE(attribute);
    EXPECT_EQ(Text(attribute), "7");

    Variant value;
    EXPECT_EQ(root->getAttribute(BStr("xmlns:p"), &value), S_OK);
    EXPECT_EQ(value.asString().str(), "urn:p");
    // A missing attribute gives S_FALSE and leaves value as VT_NULL.
    EXPECT_EQ(root->getAttribute(BStr("missing"), &value), S_FALSE);
    EXPECT_EQ(value.type(), VT_NULL);
    // A name containing a space is rejected with E_INVALIDARG.
    EXPECT_EQ(root->setAttribute(BStr("bad name"), Variant("v")), E_INVALIDARG);
}

TEST(XmlAttributes, RemovingAttributesAndDeclarations)
{
    auto document = Parse("<a xmlns:p='urn:p' xmlns:u='urn:u' p:x='1' y='2'/>");
    auto root = Root(document);
    // The node is fetched before removal so the test can check that it stays readable afterwards.
    ComPtr<IXMLDOMAttribute> y;
    root->getAttributeNode(BStr("y"), y.put());
    ASSERT_EQ(root->removeAttribute(BStr("y")), S_OK);
    EXPECT_EQ(root->removeAttribute(BStr("y")), S_FALSE);
    EXPECT_EQ(Text(y), "2");                                    // the removed attribute lives on
    // The declaration of p cannot go while p:x still uses it; the failure also leaves error info
    // behind.
    EXPECT_EQ(root->removeAttribute(BStr("xmlns:p")), E_FAIL);  // still in use by p:x
    EXPECT_FALSE(error_info::Take().empty());
    ComPtr<IXMLDOMAttribute> unused;
    root->getAttributeNode(BStr("xmlns:u"), unused.put());
    // xmlns:u binds a prefix no attribute uses, so it can be removed.
    ASSERT_EQ(root->removeAttribute(BStr("xmlns:u")), S_OK);
    EXPECT_EQ(Text(unused), "urn:u");
    EXPECT_EQ(Xml(root), "<a xmlns:p=\"urn:p\" p:x=\"1\"/>");
}

TEST(XmlAttributes, AttributeNodesMoveBetweenElements)
{
    auto document = Parse("<a><b x='old'/><c/></a>");
    ComPtr<IXMLDOMElement> b = SelectOne(document, "//b").query<IXMLDOMElement>();
    ComPtr<IXMLDOMElement> c = SelectOne(document, "//c").query<IXMLDOMElement>();
    ComPtr<IXMLDOMAttribute> created, replaced, removed, x;
    document->createAttribute(BStr("x"), created.put());
    created->put_value(Variant("new"));
    // The new x node replaces the old one on b, and the old node comes back through replaced.
    ASSERT_EQ(b->setAttributeNode(created.get(), replaced.put()), S_OK);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Text(replaced), "old");
    // A node attached to one element cannot be attached to a second element until it has been
    // removed from the first.
    EXPECT_EQ(c->setAttributeNode(created.get(), nullptr), E_FAIL);  // in use on b
    ASSERT_EQ(b->removeAttributeNode(created.get(), removed.put()), S_OK);
    ASSERT_EQ(c->setAttributeNode(removed.get(), nullptr), S_OK);
    EXPECT_EQ(Xml(Root(document)), "<a><b/><c x=\"new\"/></a>");
}

TEST(XmlAttributes, NamespacedNodesCreatedAndInserted)
{
    auto document = Parse("<r xmlns:p='urn:p'/>");
    ComPtr<IXMLDOMNode> element, attribute;
    // The node type can be given as a number or, as for the attribute, by name.
    ASSERT_EQ(document->createNode(Variant(static_cast<std::int32_t>(NODE_ELEMENT)), BStr("p:e"),
                                   BStr("urn:p"), element.put()),
              S_OK);
    ASSERT_EQ(document->createNode(Variant("attribute"), BStr("p:a"), BStr("urn:p"), attribute.put()), S_OK);
    element.query<IXMLDOMElement>()->setAttributeNode(attribute.query<IXMLDOMAttribute>().get(), nullptr);
    Root(document)->appendChild(element.get(), nullptr);
    document->setProperty(BStr("SelectionNamespaces"), Variant("xmlns:p='urn:p'"));
    EXPECT_EQ(Count(document, "/r/p:e[@p:a]"), 1);
    BStr uri;
    element->get_namespaceURI(&uri);
    EXPECT_EQ(uri.str(), "urn:p");
}
