/*
 * Tests the object model of a loaded schema: lists of global components, owning schema, element
 * types, content-model particles, attribute lists, content types and base types. The fixture adds
 * kOrders under urn:orders before each test. The helpers Complex, ParticlesOf, ModelOf and
 * AttributesOf walk from a named complex type down to its item collections. kOrders is written so
 * that each case below has a matching component.
 */
#include "platform/xml/schema/ISchemaAttributeGroup.h"
#include "tests/platform/xml/schema/XmlSchemaTestSupport.h"

using namespace schema_test;

namespace {

// line mixes an element, a choice holding a group reference, and an any wildcard. taxedLine
// extends line, audit nests stamp, weighed refers to the global comment, and untyped has no type.
const std::string kOrders = Schema(
    "<xs:simpleType name='sku'><xs:restriction base='xs:string'/></xs:simpleType>"
    "<xs:complexType name='line'><xs:sequence><xs:element name='item' type='t:sku'/>"
    "<xs:choice><xs:element name='qty' type='xs:int'/><xs:group ref='t:weighed'/></xs:choice>"
    "<xs:any namespace='##other'/></xs:sequence>"
    "<xs:attribute name='n' type='xs:int'/><xs:attributeGroup ref='t:audit'/></xs:complexType>"
    "<xs:complexType name='taxedLine'><xs:complexContent><xs:extension base='t:line'><xs:sequence>"
    "<xs:element name='tax' type='xs:decimal'/></xs:sequence><xs:attribute name='rate'/></xs:extension>"
    "</xs:complexContent></xs:complexType>"
    "<xs:complexType name='amount'><xs:simpleContent><xs:extension base='xs:decimal'>"
    "<xs:attribute name='currency'/></xs:extension></xs:simpleContent></xs:complexType>"
    "<xs:complexType name='note' mixed='true'><xs:sequence><xs:element name='b'/></xs:sequence>"
    "</xs:complexType>"
    "<xs:complexType name='marker'/>"
    "<xs:group name='weighed'><xs:sequence><xs:element name='kg' type='xs:decimal'/>"
    "<xs:element ref='t:comment'/></xs:sequence></xs:group>"
    "<xs:attributeGroup name='audit'><xs:attribute name='by'/>"
    "<xs:attributeGroup ref='t:stamp'/></xs:attributeGroup>"
    "<xs:attributeGroup name='stamp'><xs:attribute name='at' type='xs:dateTime'/></xs:attributeGroup>"
    "<xs:element name='order'><xs:complexType><xs:sequence><xs:element name='line' type='t:line' "
    "maxOccurs='unbounded'/></xs:sequence></xs:complexType></xs:element>"
    "<xs:element name='comment' type='xs:string'/>"
    "<xs:element name='untyped'/>"
    "<xs:attribute name='version' type='xs:decimal'/>",
    "urn:orders");

class XmlSchemaObjectModel : public testing::Test {
protected:
    void SetUp() override
    {
        collection = NewCollection();
        // If this ASSERT fails, gtest stops SetUp and skips the test body, so no test runs on a
        // half-built schema.
        ASSERT_EQ(Add(collection, kOrders), S_OK) << error_info::Peek();
        schema = SchemaOf(collection, "urn:orders");
    }

    ComPtr<ISchemaComplexType> Complex(const std::string& name)
    {
        return NamedType(schema, name).query<ISchemaComplexType>();
    }

    ComPtr<ISchemaItemCollection> ParticlesOf(const ComPtr<ISchemaModelGroup>& group)
    {
        ComPtr<ISchemaItemCollection> particles;
        // A null group yields an empty collection pointer instead of a call through null.
        if (group) group->get_particles(particles.put());
        return particles;
    }

    ComPtr<ISchemaItemCollection> ModelOf(const std::string& typeName)
    {
        ComPtr<ISchemaModelGroup> model;
        // EXPECT is used here because gtest's ASSERT macros only work in functions returning void.
        EXPECT_EQ(Complex(typeName)->get_contentModel(model.put()), S_OK);
        return ParticlesOf(model);
    }

    ComPtr<ISchemaItemCollection> AttributesOf(const std::string& typeName)
    {
        ComPtr<ISchemaItemCollection> attributes;
        EXPECT_EQ(Complex(typeName)->get_attributes(attributes.put()), S_OK);
        return attributes;
    }

    ComPtr<IXMLDOMSchemaCollection2> collection;
    ComPtr<ISchema> schema;
};

TEST_F(XmlSchemaObjectModel, ListsGlobalComponentsInDocumentOrder)
{
    // Only named global types are listed, in document order; the anonymous type inside order is
    // not listed.
    EXPECT_EQ(NamesOf(TypesOf(schema)), "sku line taxedLine amount note marker");
    EXPECT_EQ(NamesOf(ElementsOf(schema)), "order comment untyped");
    ComPtr<ISchemaItemCollection> attributes;
    schema->get_attributes(attributes.put());
    EXPECT_EQ(NamesOf(attributes), "version");
    // A global element carries the target namespace, unlike the local element checked further
    // down.
    EXPECT_EQ(NamespaceOf(ItemAt(ElementsOf(schema), 0)), "urn:orders");
}

TEST_F(XmlSchemaObjectModel, ItemsKnowTheirSchema)
{
    ComPtr<ISchema> owner;
    ASSERT_EQ(NamedType(schema, "line")->get_schema(owner.put()), S_OK);
    EXPECT_EQ(IdentityOf(owner), IdentityOf(schema));
    // Element 1 is comment, typed xs:string; a built-in type has no owning schema, so get_schema
    // gives S_FALSE and null.
    ComPtr<ISchemaType> builtin = TypeOf(ItemAt(ElementsOf(schema), 1).query<ISchemaElement>());
    EXPECT_EQ(NameOf(builtin), "string");
    ComPtr<ISchema> none;
    EXPECT_EQ(builtin->get_schema(none.put()), S_FALSE);
    EXPECT_FALSE(none);
}

TEST_F(XmlSchemaObjectModel, DeclarationsGiveNamedAnonymousOrDefaultTypes)
{
    // order's anonymous complex type has an empty name, and untyped at index 2 falls back to
    // anyType.
    auto order = TypeOf(ItemAt(ElementsOf(schema), 0).query<ISchemaElement>());
    ASSERT_TRUE(order.query<ISchemaComplexType>());
    EXPECT_EQ(NameOf(order), "");
    EXPECT_EQ(NameOf(TypeOf(ItemAt(ElementsOf(schema), 2).query<ISchemaElement>())), "anyType");
    // The lambda fetches order's content model; its first particle is the local line element.
    auto line = ItemAt(ParticlesOf([&] {
                           ComPtr<ISchemaModelGroup> model;
                           order.query<ISchemaComplexType>()->get_contentModel(model.put());
                           return model;
                       }()),
                       0)
                    .query<ISchemaElement>();
    EXPECT_EQ(NameOf(line), "line");
    EXPECT_EQ(NamespaceOf(line), "");  // local and unqualified
    // The local element's type is the same object as the global line type, compared by identity.
    EXPECT_EQ(IdentityOf(TypeOf(line)), IdentityOf(NamedType(schema, "line")));
}

TEST_F(XmlSchemaObjectModel, ContentModelsHoldElementsAndNestedGroupsButNoWildcards)
{
    // line's sequence has three children in the source, but the model lists two because the any
    // wildcard is left out.
    ComPtr<ISchemaItemCollection> particles = ModelOf("line");
    ASSERT_EQ(LengthOf(particles), 2);
    EXPECT_EQ(NameOf(ItemAt(particles, 0)), "item");
    auto choice = ItemAt(particles, 1).query<ISchemaModelGroup>();
    ASSERT_TRUE(choice);
    ComPtr<ISchemaItemCollection> alternatives = ParticlesOf(choice);
    ASSERT_EQ(LengthOf(alternatives), 2);
    // Alternative 0 is qty; alternative 1 is the weighed group reference, which appears as a model
    // group named weighed.
    auto weighed = ItemAt(alternatives, 1).query<ISchemaModelGroup>();
    EXPECT_EQ(NameOf(weighed), "weighed");
    ComPtr<ISchemaItemCollection> weighedParticles = ParticlesOf(weighed);
    EXPECT_EQ(NamesOf(weighedParticles), "kg comment");
    // The ref to t:comment resolves to the very object listed as global element 1.
    EXPECT_EQ(IdentityOf(ItemAt(weighedParticles, 1)), IdentityOf(ItemAt(ElementsOf(schema), 1)));
}

TEST_F(XmlSchemaObjectModel, AnExtensionsModelIsTheBaseModelThenItsOwn)
{
    ComPtr<ISchemaItemCollection> particles = ModelOf("taxedLine");
    ASSERT_EQ(LengthOf(particles), 2);
    // The base group lists item and the unnamed choice, whose empty name leaves the trailing space
    // in "item ".
    EXPECT_EQ(NamesOf(ParticlesOf(ItemAt(particles, 0).query<ISchemaModelGroup>())), "item ");
    EXPECT_EQ(NamesOf(ParticlesOf(ItemAt(particles, 1).query<ISchemaModelGroup>())), "tax");
}

TEST_F(XmlSchemaObjectModel, AttributesListOwnUsesAndGroupsThenThoseOfTheBase)
{
    // A group reference is one item named after the group. A derived type lists its own rate
    // before the base's n and audit.
    EXPECT_EQ(NamesOf(AttributesOf("line")), "n audit");
    EXPECT_EQ(NamesOf(AttributesOf("taxedLine")), "rate n audit");
    auto audit = ItemAt(AttributesOf("line"), 1).query<ISchemaAttributeGroup>();
    ASSERT_TRUE(audit);
    ComPtr<ISchemaItemCollection> inner;
    audit->get_attributes(inner.put());
    EXPECT_EQ(NamesOf(inner), "by stamp");
    // n is declared xs:int; currency has no type, so it reports anySimpleType.
    EXPECT_EQ(NameOf(TypeOf(ItemAt(AttributesOf("line"), 0).query<ISchemaAttribute>())), "int");
    EXPECT_EQ(NameOf(TypeOf(ItemAt(AttributesOf("amount"), 0).query<ISchemaAttribute>())), "anySimpleType");
}

// One complex type with its expected content type and the name of the first entry in its base
// types.
struct ContentCase {
    const char* type;
    SCHEMACONTENTTYPE contentType;
    const char* firstBase;
};

class XmlSchemaContentTypes : public XmlSchemaObjectModel, public testing::WithParamInterface<ContentCase> {};

TEST_P(XmlSchemaContentTypes, FollowTheContentAndTheBase)
{
    auto type = Complex(GetParam().type);
    ASSERT_TRUE(type);
    SCHEMACONTENTTYPE contentType = SCHEMACONTENTTYPE_EMPTY;
    ASSERT_EQ(type->get_contentType(&contentType), S_OK);
    EXPECT_EQ(contentType, GetParam().contentType);
    ComPtr<ISchemaItemCollection> bases;
    ASSERT_EQ(type->get_baseTypes(bases.put()), S_OK);
    // The first base is decimal for simple content, line for the extension, and anyType where no
    // derivation is written.
    EXPECT_EQ(NameOf(ItemAt(bases, 0)), GetParam().firstBase);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlSchemaContentTypes,
                         testing::Values(ContentCase{"amount", SCHEMACONTENTTYPE_TEXTONLY, "decimal"},
                                         ContentCase{"line", SCHEMACONTENTTYPE_ELEMENTONLY, "anyType"},
                                         ContentCase{"taxedLine", SCHEMACONTENTTYPE_ELEMENTONLY, "line"},
                                         ContentCase{"note", SCHEMACONTENTTYPE_MIXED, "anyType"},
                                         ContentCase{"marker", SCHEMACONTENTTYPE_EMPTY, "anyType"}),
                         [](const testing::TestParamInfo<ContentCase>& info) { return info.param.type; });

TEST(XmlSchemaObjectModelCycles, ACircularGroupIsRejectedNotFollowed)
{
    auto collection = NewCollection();
    // Group g contains a reference to itself; the add must fail with error information rather than
    // expanding g forever.
    EXPECT_TRUE(
        FAILED(Add(collection, Schema("<xs:group name='g'><xs:sequence><xs:group ref='g'/></xs:sequence>"
                                      "</xs:group>"))));
    EXPECT_FALSE(error_info::Take().empty());
}

}  // namespace
