/*
 * Tests the schema collection through its COM interface: filing schemas by target namespace,
 * looking them up, replacing them, refusing bad input with a reason in the error information,
 * loading from URLs and DOM documents, resolving imports, and answering calls by name. Each test
 * starts from its own collection from NewCollection. After a failed call, the test searches the
 * text from error_info::Take for a phrase. error_info::Peek is streamed only into assertion
 * messages, so a failing add shows its reason.
 */
#include <fstream>

#include "platform/com/IDispatch.h"
#include "tests/platform/xml/schema/XmlSchemaTestSupport.h"

using namespace schema_test;

namespace {

TEST(XmlSchemaCollection, FilesEachSchemaUnderItsTargetNamespaceInTheOrderAdded)
{
    auto collection = NewCollection();
    ASSERT_EQ(Add(collection, Schema("<xs:element name='a'/>", "urn:a")), S_OK) << error_info::Peek();
    // This schema has no targetNamespace and is added under the empty namespace, so "" must work
    // as a key.
    ASSERT_EQ(Add(collection, Schema("<xs:element name='b'/>"), ""), S_OK) << error_info::Peek();

    long length = 0;
    ASSERT_EQ(collection->get_length(&length), S_OK);
    EXPECT_EQ(length, 2);
    BStr first, second;
    // Indices follow the order of adding: 0 is urn:a and 1 is the empty namespace.
    EXPECT_EQ(collection->get_namespaceURI(0, &first), S_OK);
    EXPECT_EQ(collection->get_namespaceURI(1, &second), S_OK);
    EXPECT_EQ(first.str(), "urn:a");
    EXPECT_EQ(second.str(), "");
    BStr targetNamespace;
    // The schema found by namespace reports that same namespace as its own target.
    SchemaOf(collection, "urn:a")->get_targetNamespace(&targetNamespace);
    EXPECT_EQ(targetNamespace.str(), "urn:a");
}

TEST(XmlSchemaCollection, HasNoSchemaForAnUnknownNamespace)
{
    auto collection = NewCollection();
    ComPtr<ISchema> schema;
    // An unknown namespace is not an error: the call gives S_FALSE and leaves the out pointer
    // null.
    EXPECT_EQ(collection->getSchema(BStr("urn:none"), schema.put()), S_FALSE);
    EXPECT_FALSE(schema);
}

TEST(XmlSchemaCollection, ASchemaForTheSameNamespaceReplacesTheEarlierOne)
{
    auto collection = NewCollection();
    ASSERT_EQ(
        Add(collection,
            Schema("<xs:simpleType name='old'><xs:restriction base='xs:string'/></xs:simpleType>", "urn:a")),
        S_OK);
    ASSERT_EQ(
        Add(collection,
            Schema("<xs:simpleType name='new'><xs:restriction base='xs:string'/></xs:simpleType>", "urn:a")),
        S_OK);
    // Adding a second schema for urn:a leaves one entry, and the lookup sees only the later
    // schema's types.
    long length = 0;
    collection->get_length(&length);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(NamesOf(TypesOf(SchemaOf(collection, "urn:a"))), "new");
}

// One invalid input; label names the generated test and reason must appear somewhere in the error
// text.
struct Rejection {
    const char* label;
    std::string schemaXml;
    std::string namespaceURI;
    std::string reason;  // part of the error description
};

class XmlSchemaCollectionRejects : public testing::TestWithParam<Rejection> {};

TEST_P(XmlSchemaCollectionRejects, WithAReasonInTheErrorInformation)
{
    auto collection = NewCollection();
    // Cleared first so the search below cannot match a message left behind by an earlier call.
    error_info::Clear();
    EXPECT_TRUE(FAILED(Add(collection, GetParam().schemaXml, GetParam().namespaceURI)));
    EXPECT_NE(error_info::Take().find(GetParam().reason), std::string::npos);
    // Starting at -1 means a get_length that writes nothing also fails the check; a refused add
    // must leave the collection empty.
    long length = -1;
    collection->get_length(&length);
    EXPECT_EQ(length, 0);
}

// In OtherNamespace the schema declares urn:a but is added under urn:b. In IncludeIsNotRead the
// type fromOther is declared nowhere in the schema itself, so the schema must fail validation.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSchemaCollectionRejects,
    testing::Values(
        Rejection{"NotASchema", "<schema/>", "", "is not an xs:schema element"},
        Rejection{"OtherNamespace", Schema("", "urn:a"), "urn:b",
                  "targetNamespace 'urn:a' is not the namespace 'urn:b'"},
        Rejection{"UnknownBaseType",
                  Schema("<xs:simpleType name='s'><xs:restriction base='xs:nothing'/></xs:simpleType>"), "",
                  "is not valid"},
        Rejection{"BadPattern",
                  Schema("<xs:simpleType name='s'><xs:restriction base='xs:string'><xs:pattern value='(['/>"
                         "</xs:restriction></xs:simpleType>"),
                  "", "is not valid"},
        Rejection{"UnknownElementType", Schema("<xs:element name='e' type='missing'/>"), "", "is not valid"},
        Rejection{
            "CircularDerivation",
            Schema("<xs:complexType name='a'><xs:complexContent><xs:extension base='b'/></xs:complexContent>"
                   "</xs:complexType><xs:complexType name='b'><xs:complexContent><xs:extension base='a'/>"
                   "</xs:complexContent></xs:complexType>"),
            "", "is not valid"},
        Rejection{"CircularAttributeGroup",
                  Schema("<xs:attributeGroup name='g'><xs:attributeGroup ref='g'/></xs:attributeGroup>"
                         "<xs:complexType name='t'><xs:attributeGroup ref='g'/></xs:complexType>"),
                  "", "is not valid"},
        Rejection{"IncludeIsNotRead",
                  Schema("<xs:include schemaLocation='other.xsd'/><xs:element name='e' type='fromOther'/>"),
                  "", "is not valid"}),
    [](const testing::TestParamInfo<Rejection>& info) { return info.param.label; });

// Deeper than a parser allows, so built through the DOM.
TEST(XmlSchemaCollection, RefusesASchemaNestedTooDeeply)
{
    ComPtr<IXMLDOMDocument> document = dom_test::Parse(Schema(""));
    ComPtr<IXMLDOMNode> parent = dom_test::Root(document);
    // Each pass appends one xs:annotation under the previous one, giving 300 levels, past the
    // limit of 256 named in the expected message.
    for (int depth = 0; depth < 300; ++depth) {
        ComPtr<IXMLDOMNode> child, added;
        ASSERT_EQ(document->createNode(Variant(std::int32_t{NODE_ELEMENT}), BStr("xs:annotation"), BStr(kXsd),
                                       child.put()),
                  S_OK);
        ASSERT_EQ(parent->appendChild(child.get(), added.put()), S_OK);
        parent = added;
    }
    auto collection = NewCollection();
    // The DOM document is passed as an IDispatch variant rather than as text.
    EXPECT_TRUE(FAILED(collection->add(BStr(""), Variant(ComPtr<IDispatch>(document)))));
    EXPECT_NE(error_info::Take().find("deeper than 256"), std::string::npos);
}

TEST(XmlSchemaCollection, RefusesValuesThatAreNoSchema)
{
    auto collection = NewCollection();
    // A plain integer variant is refused with E_INVALIDARG and still leaves an error description.
    EXPECT_EQ(collection->add(BStr(""), Variant(std::int32_t{5})), E_INVALIDARG);
    EXPECT_FALSE(error_info::Take().empty());
    // A new document has no root element, so there is no schema to read.
    ComPtr<IXMLDOMDocument> empty = dom_test::NewDocument();
    EXPECT_TRUE(FAILED(collection->add(BStr(""), Variant(ComPtr<IDispatch>(empty)))));
    EXPECT_NE(error_info::Take().find("no schema"), std::string::npos);
}

TEST(XmlSchemaCollection, ReadsASchemaFromAUrlAndReportsOneThatCannotBeRead)
{
    std::string path = testing::TempDir() + "/xml_schema_collection_test.xsd";
    // The std::ofstream is a temporary, so the file is flushed and closed at the end of this
    // statement, before add reads it.
    std::ofstream(path) << Schema("<xs:element name='fromFile'/>", "urn:file");
    auto collection = NewCollection();
    ASSERT_EQ(collection->add(BStr("urn:file"), Variant("file://" + path)), S_OK) << error_info::Peek();
    EXPECT_EQ(NamesOf(ElementsOf(SchemaOf(collection, "urn:file"))), "fromFile");

    // The same path with a suffix does not exist, so loading fails with a load error.
    EXPECT_TRUE(FAILED(collection->add(BStr(""), Variant("file://" + path + ".missing"))));
    EXPECT_NE(error_info::Take().find("Could not load the schema document"), std::string::npos);
}

TEST(XmlSchemaCollection, ImportsResolveToSchemasAlreadyInTheCollection)
{
    auto collection = NewCollection();
    // The base schema declares code with a fixed length of 3 and a global element shared of that
    // type.
    ASSERT_EQ(Add(collection, Schema("<xs:simpleType name='code'><xs:restriction base='xs:string'>"
                                     "<xs:length value='3'/></xs:restriction></xs:simpleType>"
                                     "<xs:element name='shared' type='t:code'/>",
                                     "urn:base")),
              S_OK)
        << error_info::Peek();
    // The third Schema argument binds prefix b to urn:base. The schemaLocation uses the reserved
    // .invalid domain, which cannot resolve, so b:code and b:shared can only be found in the
    // urn:base schema already in the collection.
    ASSERT_EQ(Add(collection,
                  Schema("<xs:import namespace='urn:base' schemaLocation='http://example.invalid/base.xsd'/>"
                         "<xs:simpleType name='upperCode'><xs:restriction base='b:code'>"
                         "<xs:pattern value='[A-Z]*'/></xs:restriction></xs:simpleType>"
                         "<xs:element name='holder'><xs:complexType><xs:sequence><xs:element ref='b:shared'/>"
                         "</xs:sequence></xs:complexType></xs:element>",
                         "urn:user", "xmlns:b='urn:base'")),
              S_OK)
        << error_info::Peek();

    auto upperCode = NamedType(SchemaOf(collection, "urn:user"), "upperCode");
    ASSERT_TRUE(upperCode);
    // upperCode must pass both facets: "ABC" has length 3 and only capitals.
    EXPECT_TRUE(IsValid(upperCode, "ABC"));
    EXPECT_FALSE(IsValid(upperCode, "ABCD"));  // the imported base's length
    EXPECT_FALSE(IsValid(upperCode, "abc"));   // its own pattern
}

TEST(XmlSchemaCollection, NeverFetchesTheSchemaLocationOfAnImport)
{
    std::string path = testing::TempDir() + "/xml_schema_import_target.xsd";
    // The file is a valid schema for urn:far. The add still fails because f:far is not resolved,
    // which shows that the schemaLocation was not read.
    std::ofstream(path) << Schema(
        "<xs:simpleType name='far'><xs:restriction base='xs:string'/></xs:simpleType>", "urn:far");
    auto collection = NewCollection();
    EXPECT_TRUE(FAILED(Add(collection, Schema("<xs:import namespace='urn:far' schemaLocation='file://" +
                                                  path + "'/><xs:element name='e' type='f:far'/>",
                                              "urn:near", "xmlns:f='urn:far'"))));
    EXPECT_NE(error_info::Take().find("is not valid"), std::string::npos);
}

TEST(XmlSchemaCollection, AnswersScriptsByName)
{
    auto collection = NewCollection();
    ComPtr<IXMLDOMDocument> document = dom_test::Parse(Schema("", "urn:script"));
    Variant result;
    // InvokeByName goes through the dispatch names: add and getSchema as methods, length as a
    // property get.
    ASSERT_EQ(InvokeByName(collection.get(), "add", DISPATCH_METHOD,
                           {Variant("urn:script"), Variant(ComPtr<IDispatch>(document))}, &result),
              S_OK);
    ASSERT_EQ(InvokeByName(collection.get(), "length", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.asInt(), 1);
    ASSERT_EQ(InvokeByName(collection.get(), "getSchema", DISPATCH_METHOD, {Variant("urn:script")}, &result),
              S_OK);
    // The returned variant holds an object that must answer a query for ISchema.
    EXPECT_TRUE(ComPtr<IUnknown>(result.asUnknown()).query<ISchema>());
}

}  // namespace
