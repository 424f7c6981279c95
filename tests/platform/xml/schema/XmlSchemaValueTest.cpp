/*
 * Parameterised and single tests of ISchemaType::isValid. Each case resolves a type from schema
 * text loaded into a fresh collection. That type is either a built-in reached through a
 * one-element declaration or a named user type from one shared schema. The answer for a piece of
 * text is then compared with the expected one. Further tests cover anonymous types, complex types
 * with simple or element content, and a type used after its collection is released.
 */
#include "tests/platform/xml/schema/XmlSchemaTestSupport.h"

using namespace schema_test;

namespace {

// The type of the global element "e" of a one-schema collection.
ComPtr<ISchemaType> TypeOfElementIn(const std::string& schemaXml)
{
    // A fresh collection per call, so no schema from an earlier case takes part; error_info::Peek
    // adds the recorded error description to a failure message.
    auto collection = NewCollection();
    EXPECT_EQ(Add(collection, schemaXml), S_OK) << error_info::Peek();
    // The schema is fetched under the empty namespace because Schema is called without a target
    // namespace. Item 0 is the first global element, and each helper yields null if its step
    // fails.
    auto element = ItemAt(ElementsOf(SchemaOf(collection, "")), 0).query<ISchemaElement>();
    return TypeOf(element);
}

ComPtr<ISchemaType> BuiltinType(const std::string& name)
{
    // For "date" the schema declares <xs:element name='e' type='xs:date'/>, so the element's type
    // is the built-in itself.
    return TypeOfElementIn(Schema("<xs:element name='e' type='xs:" + name + "'/>"));
}

struct ValueCase {
    std::string type;
    std::string text;
    bool valid;
};

std::string Describe(const testing::TestParamInfo<ValueCase>& info)
{
    // Type and validity repeat across cases, so the case index keeps names unique: the anyURI case
    // at index 21 becomes "anyURI_accepts_21".
    std::string label =
        info.param.type + (info.param.valid ? "_accepts_" : "_rejects_") + std::to_string(info.index);
    // gtest allows only letters, digits and underscores in parameter names, so any other character
    // becomes '_'.
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return label;
}

class XmlSchemaBuiltinValues : public testing::TestWithParam<ValueCase> {};

TEST_P(XmlSchemaBuiltinValues, AreCheckedByTheBuiltinTypeChecks)
{
    ComPtr<ISchemaType> type = BuiltinType(GetParam().type);
    ASSERT_TRUE(type);
    // The name and namespace checks make sure the declaration resolved to the built-in type
    // itself, not to a derived or anonymous one.
    EXPECT_EQ(NameOf(type), GetParam().type);
    EXPECT_EQ(NamespaceOf(type), kXsd);
    EXPECT_EQ(IsValid(type, GetParam().text), GetParam().valid) << '"' << GetParam().text << '"';
}

// Valid and invalid lexical forms sit side by side. " 12 " passes because integer collapses
// whitespace, and 2003-02-29 fails because 2003 is not a leap year. An odd count of hex digits
// fails, and "P1S" fails because a seconds part needs the T designator. The last case keeps four
// characters including an embedded NUL, so a check that stopped at the NUL would see "12" and
// accept.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSchemaBuiltinValues,
    testing::Values(ValueCase{"decimal", "-12.50", true}, ValueCase{"decimal", "1e3", false},
                    ValueCase{"decimal", "", false}, ValueCase{"integer", "12", true},
                    ValueCase{"integer", " 12 ", true}, ValueCase{"integer", "12a", false},
                    ValueCase{"integer", "1.0", false}, ValueCase{"date", "2004-02-29", true},
                    ValueCase{"date", "2003-02-29", false},
                    ValueCase{"dateTime", "2004-01-01T10:00:00Z", true},
                    ValueCase{"dateTime", "2004-01-01", false}, ValueCase{"time", "23:59:59.5", true},
                    ValueCase{"time", "24:30:00", false}, ValueCase{"duration", "-P1Y2M3DT4H", true},
                    ValueCase{"duration", "P1S", false}, ValueCase{"boolean", "1", true},
                    ValueCase{"boolean", "TRUE", false}, ValueCase{"float", "INF", true},
                    ValueCase{"float", "1,5", false}, ValueCase{"double", "-1.5E-3", true},
                    ValueCase{"double", "e5", false}, ValueCase{"anyURI", "http://example.org/a b", true},
                    ValueCase{"base64Binary", "aGVsbG8=", true}, ValueCase{"base64Binary", "aGVsbG8", false},
                    ValueCase{"hexBinary", "0aFF", true}, ValueCase{"hexBinary", "0aF", false},
                    ValueCase{"QName", "p:local", true}, ValueCase{"QName", "p:1x", false},
                    ValueCase{"language", "en-GB", true}, ValueCase{"language", "en_GB", false},
                    ValueCase{"NMTOKEN", "a-b.c", true}, ValueCase{"NMTOKEN", "a b", false},
                    ValueCase{"NCName", "a:b", false}, ValueCase{"positiveInteger", "0", false},
                    ValueCase{"positiveInteger", "7", true}, ValueCase{"unsignedByte", "255", true},
                    ValueCase{"unsignedByte", "256", false}, ValueCase{"gYear", "-0044", true},
                    ValueCase{"gYear", "44", false}, ValueCase{"gMonthDay", "--02-29", true},
                    ValueCase{"string", "anything at all", true}, ValueCase{"anySimpleType", "x", true},
                    ValueCase{"integer",
                              std::string("12\0"
                                          "3",
                                          4),
                              false}),
    Describe);

// Each case names a type of kUserTypes, and the test loads that schema anew for every case.
class XmlSchemaUserValues : public testing::TestWithParam<ValueCase> {};

// Each case's type is the named simple type of this schema.
const std::string kUserTypes = Schema(
    "<xs:simpleType name='code'><xs:restriction base='xs:string'><xs:pattern value='[A-Z]{2}[0-9]+'/>"
    "</xs:restriction></xs:simpleType>"
    "<xs:simpleType name='colour'><xs:restriction base='xs:token'><xs:enumeration value='red'/>"
    "<xs:enumeration value='green'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='percent'><xs:restriction base='xs:integer'><xs:minInclusive value='0'/>"
    "<xs:maxInclusive value='100'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='pin'><xs:restriction base='xs:string'><xs:length value='4'/></xs:restriction>"
    "</xs:simpleType>"
    "<xs:simpleType name='price'><xs:restriction base='xs:decimal'><xs:totalDigits value='5'/>"
    "<xs:fractionDigits value='2'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='percents'><xs:list itemType='percent'/></xs:simpleType>"
    "<xs:simpleType name='sizeOrAuto'><xs:union memberTypes='percent'><xs:simpleType>"
    "<xs:restriction base='xs:string'><xs:enumeration value='auto'/></xs:restriction></xs:simpleType>"
    "</xs:union></xs:simpleType>"
    "<xs:simpleType name='smallPercent'><xs:restriction base='percent'><xs:maxExclusive value='10'/>"
    "</xs:restriction></xs:simpleType>"
    "<xs:simpleType name='shortWord'><xs:restriction><xs:simpleType><xs:restriction base='xs:string'>"
    "<xs:pattern value='[a-z]+'/></xs:restriction></xs:simpleType><xs:maxLength value='3'/></xs:restriction>"
    "</xs:simpleType>");

TEST_P(XmlSchemaUserValues, AreCheckedAgainstEveryFacetOfTheType)
{
    auto collection = NewCollection();
    // Unlike the helpers, ASSERT stops the case here if the shared schema fails to load.
    ASSERT_EQ(Add(collection, kUserTypes), S_OK) << error_info::Peek();
    // Named types live in the no-namespace schema because kUserTypes sets no target namespace.
    ComPtr<ISchemaType> type = NamedType(SchemaOf(collection, ""), GetParam().type);
    ASSERT_TRUE(type) << GetParam().type;
    EXPECT_EQ(IsValid(type, GetParam().text), GetParam().valid) << '"' << GetParam().text << '"';
    // The same text is checked a second time and must give the same answer, so nothing the type
    // keeps from the first check may change the outcome.
    EXPECT_EQ(IsValid(type, GetParam().text), GetParam().valid) << "remembered result";
}

// Facets combine along derivation. price allows 123.45 (5 digits, 2 after the point) but not
// 1234.56 (6 digits) or 1.234 (3 after the point). smallPercent keeps percent's minimum 0 and adds
// maxExclusive 10, so 10 fails. shortWord needs both its anonymous base's [a-z]+ pattern and
// maxLength 3, so "AB" and "abcd" both fail. colour derives from token, so " red " collapses to
// red. The embedded-NUL case keeps five characters, so the prefix "AB1", which matches code's
// pattern, must not decide the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSchemaUserValues,
    testing::Values(ValueCase{"code", "AB12", true}, ValueCase{"code", "ab12", false},
                    ValueCase{"code", "AB", false}, ValueCase{"colour", "green", true},
                    ValueCase{"colour", " red ", true}, ValueCase{"colour", "blue", false},
                    ValueCase{"percent", "100", true}, ValueCase{"percent", "101", false},
                    ValueCase{"percent", "-1", false}, ValueCase{"percent", "x", false},
                    ValueCase{"pin", "1234", true}, ValueCase{"pin", "12345", false},
                    ValueCase{"price", "123.45", true}, ValueCase{"price", "1234.56", false},
                    ValueCase{"price", "1.234", false}, ValueCase{"percents", "1 50 100", true},
                    ValueCase{"percents", "1 500", false}, ValueCase{"sizeOrAuto", "auto", true},
                    ValueCase{"sizeOrAuto", "42", true}, ValueCase{"sizeOrAuto", "big", false},
                    ValueCase{"smallPercent", "9", true}, ValueCase{"smallPercent", "10", false},
                    ValueCase{"shortWord", "abc", true}, ValueCase{"shortWord", "abcd", false},
                    ValueCase{"shortWord", "AB", false}, ValueCase{"code", "AB1\xff\xfe", false},
                    ValueCase{"code",
                              std::string("AB1\0"
                                          "x",
                                          5),
                              false}),
    Describe);

TEST(XmlSchemaUserValues, AnonymousTypesOfDeclarationsAreChecked)
{
    // Element e has no type attribute, so its type is the anonymous restriction of xs:int; with
    // maxExclusive 5, "4" passes and "5" fails.
    ComPtr<ISchemaType> type = TypeOfElementIn(Schema(
        "<xs:element name='e'><xs:simpleType><xs:restriction base='xs:int'><xs:maxExclusive value='5'/>"
        "</xs:restriction></xs:simpleType></xs:element>"));
    ASSERT_TRUE(type);
    EXPECT_EQ(NameOf(type), "");
    EXPECT_TRUE(IsValid(type, "4"));
    EXPECT_FALSE(IsValid(type, "5"));
}

TEST(XmlSchemaUserValues, AnonymousTypesResolveNamesAsTheirSchemaDeclaresThem)
{
    auto collection = NewCollection();
    // The XSD namespace is the default namespace here, so base='string' needs no prefix, while
    // d:digits resolves through the d prefix declared on this schema element.
    ASSERT_EQ(Add(collection,
                  "<schema xmlns='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:d' "
                  "xmlns:d='urn:d'><simpleType name='digits'><restriction base='string'>"
                  "<pattern value='[0-9]+'/></restriction></simpleType>"
                  "<element name='e'><simpleType><restriction base='d:digits'><maxLength value='2'/>"
                  "</restriction></simpleType></element></schema>"),
              S_OK)
        << error_info::Peek();
    // The schema was added with an empty namespace argument, yet it is fetched by its
    // targetNamespace.
    auto type = TypeOf(ItemAt(ElementsOf(SchemaOf(collection, "urn:d")), 0).query<ISchemaElement>());
    ASSERT_TRUE(type);
    // The anonymous type keeps digits' pattern and adds maxLength 2: "123" breaks the length and
    // "1a" breaks the inherited pattern.
    EXPECT_TRUE(IsValid(type, "12"));
    EXPECT_FALSE(IsValid(type, "123"));
    EXPECT_FALSE(IsValid(type, "1a"));
}

TEST(XmlSchemaComplexValues, TextOnlyContentIsCheckedAgainstTheSimpleBaseOnly)
{
    // smallAmount restricts amount, which extends xs:decimal with an attribute; element e uses
    // smallAmount.
    ComPtr<ISchemaType> type = TypeOfElementIn(
        Schema("<xs:complexType name='amount'><xs:simpleContent><xs:extension base='xs:decimal'>"
               "<xs:attribute name='currency'/></xs:extension></xs:simpleContent></xs:complexType>"
               "<xs:complexType name='smallAmount'><xs:simpleContent><xs:restriction base='amount'>"
               "<xs:maxInclusive value='10'/></xs:restriction></xs:simpleContent></xs:complexType>"
               "<xs:element name='e' type='smallAmount'/>"));
    ASSERT_TRUE(type);
    EXPECT_TRUE(IsValid(type, "12.5"));  // the restriction's own facet is not applied
    // Text that is no decimal at all still fails, so the simple base is applied.
    EXPECT_FALSE(IsValid(type, "twelve"));
}

TEST(XmlSchemaComplexValues, OtherContentAcceptsAnyText)
{
    // The element's anonymous complex type has a sequence of child elements and no simple content.
    ComPtr<ISchemaType> type =
        TypeOfElementIn(Schema("<xs:element name='e'><xs:complexType><xs:sequence><xs:element name='c'/>"
                               "</xs:sequence></xs:complexType></xs:element>"));
    ASSERT_TRUE(type);
    // Text is not checked against such a type, so any string passes.
    EXPECT_TRUE(IsValid(type, "whatever"));
}

TEST(XmlSchemaUserValues, ATypeOutlivesItsCollection)
{
    // The collection is created and dropped inside the inner scope; only type is kept past it.
    ComPtr<ISchemaType> type;
    {
        auto collection = NewCollection();
        ASSERT_EQ(Add(collection, kUserTypes), S_OK);
        type = NamedType(SchemaOf(collection, ""), "percent");
    }
    ASSERT_TRUE(type);
    // percent still applies both bounds: 50 passes, and 500 exceeds maxInclusive 100.
    EXPECT_TRUE(IsValid(type, "50"));
    EXPECT_FALSE(IsValid(type, "500"));
    ComPtr<ISchema> schema;
    EXPECT_EQ(type->get_schema(schema.put()), S_OK);
    // The type still reaches its schema, and the joined type names start with "code", the first
    // type declared in kUserTypes.
    EXPECT_EQ(NamesOf(TypesOf(schema)).substr(0, 4), "code");
}

}  // namespace
