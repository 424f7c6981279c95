/*
 * Tests an XForms schema cache created from its ProgId. It checks that datatypes are attached to
 * DOM nodes by name, that node text is validated against an attached or schema-declared type, and
 * that types are recorded across a whole document from user schemas and xsi:type. SchemaCacheTest
 * creates the cache in SetUp and offers helpers. Typed parses a one-element document, keeps it in
 * documents and attaches a type to it. TypeName reads back the recorded type, and Valid asks for a
 * verdict. SchemaCacheDeclarations adds two user schemas and builds the cache over an instance
 * before each test. Further tests cover clearing, a very deep instance on a small thread stack,
 * access through IDispatch by name, and construction from a module path that cannot be read.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <functional>

#include "engine/expr/CXFormsSchemaCache.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

namespace {

// The XML Schema namespace, used for the built-in types.
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";
// The schema-instance namespace, which supplies the xsi:type attribute.
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
// The XForms namespace, used for the XForms datatypes.
constexpr const char* kXForms = "http://www.w3.org/2002/xforms";

using dom_test::Parse;
using dom_test::Root;
using dom_test::SelectOne;

class SchemaCacheTest : public testing::Test {
protected:
    // A fatal failure here skips the test body, so no test ever uses a null cache.
    void SetUp() override { ASSERT_EQ(CreateInstance(kXFormsSchemaCacheProgId, cache), S_OK); }

    // The collection comes back as IUnknown and is queried for IXMLDOMSchemaCollection2; the
    // result is null if that interface is absent.
    ComPtr<IXMLDOMSchemaCollection2> UserSchemas()
    {
        ComPtr<IUnknown> collection;
        EXPECT_EQ(cache->get_SchemaCache(collection.put()), S_OK);
        return collection.query<IXMLDOMSchemaCollection2>();
    }

    void AddSchema(const std::string& schemaXml)
    {
        ComPtr<IXMLDOMDocument> schema = Parse(schemaXml);
        // The empty namespace argument leaves the schema to declare its own target namespace, or
        // none.
        ASSERT_EQ(UserSchemas()->add(BStr(""), Variant(ComPtr<IDispatch>(schema))), S_OK)
            << error_info::Peek();
    }

    // The name of the node's recorded type, or "(none)".
    std::string TypeName(const ComPtr<IXMLDOMNode>& node)
    {
        ComPtr<IUnknown> type;
        // S_FALSE means the cache has no type recorded for the node.
        HRESULT hr = cache->GetNodeType(node.get(), type.put());
        if (hr == S_FALSE) return "(none)";
        EXPECT_EQ(hr, S_OK);
        BStr name;
        type.query<ISchemaType>()->get_name(&name);
        return name.str();
    }

    bool Valid(const ComPtr<IXMLDOMNode>& node)
    {
        // Starts as false. Any non-zero VARIANT_BOOL counts as valid, not only VARIANT_TRUE.
        VARIANT_BOOL valid = VARIANT_FALSE;
        EXPECT_EQ(cache->ValidateNode(node.get(), &valid), S_OK);
        return valid != VARIANT_FALSE;
    }

    // A fresh element holding the text, typed by name.
    ComPtr<IXMLDOMNode> Typed(const std::string& text, const std::string& typeName,
                              const std::string& namespaceURI, HRESULT expected = S_OK)
    {
        ComPtr<IXMLDOMDocument> document = Parse("<v/>");
        ComPtr<IXMLDOMElement> value = Root(document);
        value->put_text(BStr(text));
        // The returned element lives in this parsed document, which is kept here for the rest of
        // the test.
        documents.push_back(document);
        // Tests pass E_FAIL for expected when the name must not be found.
        EXPECT_EQ(cache->AttachDatatype(value.get(), BStr(typeName), BStr(namespaceURI)), expected)
            << typeName << " in " << namespaceURI;
        return value;
    }

    ComPtr<IXFormsSchemaCache> cache;
    // Owns the documents created by Typed so their elements stay usable until the fixture is
    // destroyed.
    std::vector<ComPtr<IXMLDOMDocument>> documents;
};

// One parameter set: the type to attach by name and namespace, the node text, and whether that
// text must validate.
struct TypedText {
    std::string typeName;
    std::string namespaceURI;
    std::string text;
    bool valid;
};

class SchemaCacheBuiltinTypes : public SchemaCacheTest, public testing::WithParamInterface<TypedText> {};

// Checks that the attached type's name is recorded and that the text's validity matches.
TEST_P(SchemaCacheBuiltinTypes, CheckTheNodeText)
{
    ComPtr<IXMLDOMNode> node = Typed(GetParam().text, GetParam().typeName, GetParam().namespaceURI);
    EXPECT_EQ(TypeName(node), GetParam().typeName);
    EXPECT_EQ(Valid(node), GetParam().valid) << '"' << GetParam().text << '"';
}

// Worked cases: month 13 makes 2004-13-01 invalid, and -1 is out of range for unsignedByte. The
// XForms dayTimeDuration rejects a year part (P1Y) and a T with no time after it (P1DT).
// yearMonthDuration rejects any day part. listItems accepts the empty text, while listItem rejects
// a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaCacheBuiltinTypes,
    testing::Values(TypedText{"integer", kXsd, "12a", false}, TypedText{"integer", kXsd, "12", true},
                    TypedText{"decimal", kXsd, "3.25", true}, TypedText{"date", kXsd, "2004-13-01", false},
                    TypedText{"boolean", kXsd, "false", true}, TypedText{"unsignedByte", kXsd, "-1", false},
                    TypedText{"dayTimeDuration", kXForms, "P1DT2H", true},
                    TypedText{"dayTimeDuration", kXForms, "-PT5M", true},
                    TypedText{"dayTimeDuration", kXForms, "PT0.5S", true},
                    TypedText{"dayTimeDuration", kXForms, "P1Y", false},
                    TypedText{"dayTimeDuration", kXForms, "P1DT", false},
                    TypedText{"yearMonthDuration", kXForms, "P1Y2M", true},
                    TypedText{"yearMonthDuration", kXForms, "-P3M", true},
                    TypedText{"yearMonthDuration", kXForms, "P1D", false},
                    TypedText{"yearMonthDuration", kXForms, "P1Y2M3D", false},
                    TypedText{"listItems", kXForms, "a b c", true}, TypedText{"listItems", kXForms, "", true},
                    TypedText{"listItem", kXForms, "a b", false}, TypedText{"listItem", kXForms, "a", true}),
    [](const testing::TestParamInfo<TypedText>& info) {
        // The index keeps names unique where the same type appears in several cases.
        return info.param.typeName + "_" + std::to_string(info.index);
    });

// label becomes the test's name, because names such as * or a | b cannot be used as test names.
struct MissingType {
    const char* label;
    std::string typeName;
    std::string namespaceURI;
};

class SchemaCacheMissingTypes : public SchemaCacheTest, public testing::WithParamInterface<MissingType> {};

// Names are matched exactly against the types list: anything that is not a
// plain name of it (wildcards, predicates, unions) types nothing.
TEST_P(SchemaCacheMissingTypes, LeaveTheNodeUntyped)
{
    // The attach fails with E_FAIL, after which the node has no type and "12" still counts as
    // valid.
    ComPtr<IXMLDOMNode> node = Typed("12", GetParam().typeName, GetParam().namespaceURI, E_FAIL);
    EXPECT_EQ(TypeName(node), "(none)");
    EXPECT_TRUE(Valid(node));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaCacheMissingTypes,
    testing::Values(MissingType{"AnyType", "anyType", kXsd}, MissingType{"Wildcard", "*", kXsd},
                    MissingType{"Predicate", "string[1]", kXsd}, MissingType{"Union", "a | b", kXsd},
                    MissingType{"Path", "types/string", kXsd}, MissingType{"Empty", "", kXsd},
                    MissingType{"XsdNameInXForms", "decimal", kXForms},
                    MissingType{"XFormsNameWithoutNamespace", "listItem", ""},
                    MissingType{"WrongCase", "Integer", kXsd}),
    [](const testing::TestParamInfo<MissingType>& info) { return info.param.label; });

TEST_F(SchemaCacheTest, ALaterTypeReplacesTheEarlierOne)
{
    // "abc" fails as an integer, then passes once string replaces integer on the same node.
    ComPtr<IXMLDOMNode> node = Typed("abc", "integer", kXsd);
    EXPECT_FALSE(Valid(node));
    ASSERT_EQ(cache->AttachDatatype(node.get(), BStr("string"), BStr(kXsd)), S_OK);
    EXPECT_EQ(TypeName(node), "string");
    EXPECT_TRUE(Valid(node));
}

TEST_F(SchemaCacheTest, ChecksTheDirectTextOfElementsAndTheValueOfAttributes)
{
    ComPtr<IXMLDOMDocument> document = Parse("<r a='x1'>1<b>x</b>2<![CDATA[3]]><!--c--></r>");
    ComPtr<IXMLDOMNode> root = Root(document);
    ComPtr<IXMLDOMNode> attribute = SelectOne(document, "/r/@a");
    ASSERT_EQ(cache->AttachDatatype(root.get(), BStr("integer"), BStr(kXsd)), S_OK);
    ASSERT_EQ(cache->AttachDatatype(attribute.get(), BStr("integer"), BStr(kXsd)), S_OK);
    // Only the element's own text, CDATA and character data count; the child b's "x" and the
    // comment are left out.
    EXPECT_TRUE(Valid(root));  // "123"
    EXPECT_FALSE(Valid(attribute));
}

TEST_F(SchemaCacheTest, UntypedAndMissingNodesAreValid)
{
    ComPtr<IXMLDOMDocument> document = Parse("<r>not a number</r>");
    EXPECT_TRUE(Valid(Root(document)));
    // A null node is answered with S_OK and true, because Valid also expects S_OK. Attaching a
    // type to null, by contrast, is refused with E_INVALIDARG.
    EXPECT_TRUE(Valid(nullptr));
    EXPECT_EQ(cache->AttachDatatype(nullptr, BStr("integer"), BStr(kXsd)), E_INVALIDARG);
}

TEST_F(SchemaCacheTest, ClearCacheForgetsEveryNodeTypeButKeepsTheSchemas)
{
    // Declares a global r element of type xs:int, so that BuildCache records int for the
    // instance's root.
    AddSchema(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r' type='xs:int'/>"
        "</xs:schema>");
    ComPtr<IXMLDOMDocument> document = Parse("<r>x</r>");
    ComPtr<IXMLDOMNode> bound = Typed("x", "integer", kXsd);
    ASSERT_EQ(cache->BuildCache(document.get()), S_OK);
    ASSERT_EQ(TypeName(Root(document)), "int");

    // Clearing drops the schema-derived type and the type attached with Typed alike. The bound "x"
    // is then untyped and counts as valid.
    EXPECT_EQ(cache->ClearCache(), S_OK);
    EXPECT_EQ(TypeName(Root(document)), "(none)");
    EXPECT_EQ(TypeName(bound), "(none)");
    EXPECT_TRUE(Valid(bound));
    // Rebuilding finds int again, which shows that the user schema survived ClearCache.
    ASSERT_EQ(cache->BuildCache(document.get()), S_OK);
    EXPECT_EQ(TypeName(Root(document)), "int");
}

TEST_F(SchemaCacheTest, XsiTypeResolvesItsPrefixOnTheElementsAncestors)
{
    // xs is declared on r and xsi on g, so both prefixes are found on ancestors of d. f declares
    // its own prefix. u's unprefixed 'date' is in no namespace, because no default namespace is
    // declared.
    ComPtr<IXMLDOMDocument> document =
        Parse(std::string("<r xmlns:xs='") + kXsd + "'><g xmlns:xsi='" + kXsi +
              "'><d xsi:type='xs:date'>2004-02-30</d><u xsi:type='date'>2004-01-01</u>"
              "<f xsi:type='f:dayTimeDuration' xmlns:f='" +
              kXForms + "'>P1D</f></g></r>");
    ASSERT_EQ(cache->BuildCache(document.get()), S_OK);
    ComPtr<IXMLDOMNode> dated = SelectOne(document, "//d");
    EXPECT_EQ(TypeName(dated), "date");
    // 2004-02-30 is not a real date, so d is typed but invalid.
    EXPECT_FALSE(Valid(dated));
    EXPECT_EQ(TypeName(SelectOne(document, "//u")), "(none)");
    EXPECT_EQ(TypeName(SelectOne(document, "//f")), "dayTimeDuration");
    // The xsi:type attribute itself gets no type.
    EXPECT_EQ(TypeName(SelectOne(document, "//d/@*")), "(none)");
}

// Declarations of a schema that imports another one type the instance from
// the root down: global elements, local declarations inside nested and
// referenced groups, attributes and attribute groups.
class SchemaCacheDeclarations : public SchemaCacheTest {
protected:
    // common declares code (exactly three capitals) and a global note. orders imports common,
    // qualifies local elements, and extends decimal with amount. It restricts amount to at most 10
    // in cappedAmount. The tracking attribute group refers to stamped, which is declared after it.
    void SetUp() override
    {
        SchemaCacheTest::SetUp();
        ComPtr<IXMLDOMDocument> common = Parse(
            "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:common' "
            "xmlns:c='urn:common'><xs:simpleType name='code'><xs:restriction base='xs:string'>"
            "<xs:pattern value='[A-Z]{3}'/></xs:restriction></xs:simpleType>"
            "<xs:element name='note' type='xs:string'/></xs:schema>");
        ASSERT_EQ(UserSchemas()->add(BStr("urn:common"), Variant(ComPtr<IDispatch>(common))), S_OK)
            << error_info::Peek();
        ComPtr<IXMLDOMDocument> orders = Parse(
            "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:orders' "
            "xmlns:o='urn:orders' xmlns:c='urn:common' elementFormDefault='qualified'>"
            "<xs:import namespace='urn:common'/>"
            "<xs:complexType name='amount'><xs:simpleContent><xs:extension base='xs:decimal'>"
            "<xs:attribute name='currency' type='c:code'/></xs:extension></xs:simpleContent></xs:complexType>"
            "<xs:complexType name='cappedAmount'><xs:simpleContent><xs:restriction base='o:amount'>"
            "<xs:maxInclusive value='10'/></xs:restriction></xs:simpleContent></xs:complexType>"
            "<xs:group name='pricing'><xs:sequence><xs:element name='price' type='o:amount'/>"
            "<xs:element name='cap' type='o:cappedAmount' minOccurs='0'/></xs:sequence></xs:group>"
            "<xs:attributeGroup name='tracking'><xs:attribute name='id' type='xs:ID'/>"
            "<xs:attributeGroup ref='o:stamped'/></xs:attributeGroup>"
            "<xs:attributeGroup name='stamped'><xs:attribute name='at' type='xs:date'/></xs:attributeGroup>"
            "<xs:element name='order'><xs:complexType><xs:sequence>"
            "<xs:element name='line' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
            "<xs:element name='qty' type='xs:positiveInteger'/>"
            "<xs:choice><xs:group ref='o:pricing'/><xs:element name='free' type='xs:boolean'/></xs:choice>"
            "</xs:sequence><xs:attributeGroup ref='o:tracking'/></xs:complexType></xs:element>"
            "<xs:element name='shipping' type='c:code'/>"
            "</xs:sequence><xs:attribute name='placed' type='xs:dateTime'/></xs:complexType></xs:element>"
            "</xs:schema>");
        ASSERT_EQ(UserSchemas()->add(BStr("urn:orders"), Variant(ComPtr<IDispatch>(orders))), S_OK)
            << error_info::Peek();
        // The instance is built to break chosen rules: in the first line, qty 0 is not positive,
        // at is 31 February, and cap's currency is lower case. In the second line, free is not a
        // boolean. The extra attribute and the unknown element are declared nowhere.
        instance = Parse(
            "<order xmlns='urn:orders' xmlns:c='urn:common' placed='2004-01-01T10:00:00' extra='1'>"
            "<line id='L1' at='2004-02-31'><qty>0</qty><price currency='EUR'>12.50</price>"
            "<cap currency='eur'>99</cap></line>"
            "<line id='L2'><qty>2</qty><free>maybe</free></line>"
            "<shipping>DHL</shipping><c:note>global of another namespace</c:note><unknown/></order>");
        // Binds the o and c prefixes used in the At paths.
        instance->setProperty(BStr("SelectionNamespaces"),
                              Variant("xmlns:o='urn:orders' xmlns:c='urn:common'"));
        ASSERT_EQ(cache->BuildCache(instance.get()), S_OK);
    }

    ComPtr<IXMLDOMNode> At(const std::string& path) { return SelectOne(instance, path); }

    ComPtr<IXMLDOMDocument> instance;
};

struct DeclaredNode {
    const char* path;
    const char* typeName;
    bool valid;
};

class SchemaCacheDeclaredNodes : public SchemaCacheDeclarations,
                                 public testing::WithParamInterface<DeclaredNode> {};

TEST_P(SchemaCacheDeclaredNodes, GetTheirDeclaredTypes)
{
    ComPtr<IXMLDOMNode> node = At(GetParam().path);
    ASSERT_TRUE(node) << GetParam().path;
    EXPECT_EQ(TypeName(node), GetParam().typeName) << GetParam().path;
    EXPECT_EQ(Valid(node), GetParam().valid) << GetParam().path;
}

// order and line have anonymous complex types, so their recorded name is empty and they are valid.
// price and cap are found through the group reference inside a choice. id and at are found through
// nested attribute groups. note is typed as a global element of the imported namespace.
INSTANTIATE_TEST_SUITE_P(Cases, SchemaCacheDeclaredNodes,
                         testing::Values(DeclaredNode{"/o:order", "", true},
                                         DeclaredNode{"/o:order/@placed", "dateTime", true},
                                         DeclaredNode{"/o:order/@extra", "(none)", true},
                                         DeclaredNode{"/o:order/o:line[1]", "", true},
                                         DeclaredNode{"/o:order/o:line[1]/@id", "ID", true},
                                         DeclaredNode{"/o:order/o:line[1]/@at", "date", false},
                                         DeclaredNode{"/o:order/o:line[1]/o:qty", "positiveInteger", false},
                                         DeclaredNode{"/o:order/o:line[2]/o:qty", "positiveInteger", true},
                                         DeclaredNode{"/o:order/o:line[1]/o:price", "amount", true},
                                         DeclaredNode{"/o:order/o:line[1]/o:price/@currency", "code", true},
                                         DeclaredNode{"/o:order/o:line[1]/o:cap", "cappedAmount", true},
                                         DeclaredNode{"/o:order/o:line[1]/o:cap/@currency", "code", false},
                                         DeclaredNode{"/o:order/o:line[2]/o:free", "boolean", false},
                                         DeclaredNode{"/o:order/o:shipping", "code", true},
                                         DeclaredNode{"/o:order/c:note", "string", true},
                                         DeclaredNode{"/o:order/o:unknown", "(none)", true}),
                         [](const testing::TestParamInfo<DeclaredNode>& info) {
                             // The name is built from the index because XPath paths cannot be test
                             // names.
                             return "node" + std::to_string(info.index);
                         });

TEST_F(SchemaCacheDeclarations, SimpleContentIsCheckedAgainstTheDecimalBaseOnly)
{
    ComPtr<IXMLDOMNode> cap = At("/o:order/o:line[1]/o:cap");
    // Only the decimal base is checked: 99 passes, but "ninety" does not.
    EXPECT_TRUE(Valid(cap));  // 99 breaks the restriction's maxInclusive, which is not applied
    cap->put_text(BStr("ninety"));
    EXPECT_FALSE(Valid(cap));
}

TEST_F(SchemaCacheDeclarations, BindTypesComeFromTheUserSchemaOfTheirNamespace)
{
    // code is taken from the user schema loaded for urn:common. "AB" has two letters, so it fails
    // [A-Z]{3}.
    ComPtr<IXMLDOMNode> node = Typed("AB", "code", "urn:common");
    EXPECT_EQ(TypeName(node), "code");
    EXPECT_FALSE(Valid(node));
    // A name absent from that schema is refused with E_FAIL.
    Typed("AB", "nothing", "urn:common", E_FAIL);
}

TEST_F(SchemaCacheTest, BuildCacheAndValidateDocumentWantADocument)
{
    ComPtr<IXMLDOMDocument> document = Parse("<r/>");
    // An element and null are both refused; only a document node is accepted, even an empty one.
    EXPECT_EQ(cache->BuildCache(Root(document).get()), E_INVALIDARG);
    EXPECT_EQ(cache->BuildCache(nullptr), E_INVALIDARG);
    EXPECT_EQ(cache->BuildCache(dom_test::NewDocument().get()), S_OK);

    // Starts as true, so the check that follows proves the refusal wrote false.
    VARIANT_BOOL valid = VARIANT_TRUE;
    EXPECT_EQ(cache->ValidateDocument(Root(document).get(), &valid), E_INVALIDARG);
    EXPECT_EQ(valid, VARIANT_FALSE);
    EXPECT_EQ(cache->ValidateDocument(document.get(), &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
}

// Runs the work on a thread whose stack holds only a few hundred frames.
void RunOnSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The thread gets 512 KiB of stack.
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    // A captureless lambda converts to the plain function pointer that pthread_create needs. It
    // calls the function object passed through the void* argument.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The const_cast is needed only because pthread_create takes a non-const void*; the function
    // object is not modified.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    // Joining before returning keeps work, which the thread uses by reference, alive until the
    // thread ends.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Every level of the instance is typed by the schema, on a stack that a walk
// recursing once per level would overflow many times over.
TEST_F(SchemaCacheTest, BuildCacheWalksAVeryDeepInstanceWithoutRecursion)
{
    AddSchema(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:complexType name='level'>"
        "<xs:sequence><xs:element name='n' type='level' minOccurs='0'/></xs:sequence>"
        "<xs:attribute name='depth' type='xs:int'/></xs:complexType>"
        "<xs:element name='n' type='level'/></xs:schema>");
    // Built with libxml2 directly: the DOM's parser refuses such depth.
    constexpr int kDepth = 10000;
    // Builds 10000 nested n elements, each the child of the one before.
    xmlDocPtr tree = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr deepest = xmlNewDocNode(tree, nullptr, BAD_CAST "n", nullptr);
    xmlDocSetRootElement(tree, deepest);
    for (int depth = 1; depth < kDepth; ++depth)
        deepest = xmlNewChild(deepest, nullptr, BAD_CAST "n", nullptr);
    // Only the deepest element gets a depth attribute, and "deep" is not an int.
    xmlNewProp(deepest, BAD_CAST "depth", BAD_CAST "deep");
    // Wraps the libxml2 tree so the cache sees it as a DOM document.
    ComPtr<IXMLDOMDocument> document = xml_bridge::AdoptDocument(tree);

    HRESULT built = E_FAIL;
    // built is captured by reference; it is read only after RunOnSmallStack has joined the thread.
    RunOnSmallStack([&] { built = cache->BuildCache(document.get()); });
    ASSERT_EQ(built, S_OK);
    // Wraps the innermost element, the last one created.
    ComPtr<IXMLDOMNode> parent = xml_bridge::WrapNode(deepest);
    EXPECT_EQ(TypeName(parent), "level");
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    ComPtr<IXMLDOMNode> depth;
    parent->get_attributes(attributes.put());
    // Index 0 is the element's only attribute, depth.
    attributes->get_item(0, depth.put());
    EXPECT_EQ(TypeName(depth), "int");
    EXPECT_FALSE(Valid(depth));
}

TEST_F(SchemaCacheTest, AnswersScriptsByName)
{
    ComPtr<IXMLDOMDocument> document = Parse("<r>12a</r>");
    Variant root(ComPtr<IDispatch>(Root(document).get()));
    Variant result;
    // Calls go through IDispatch by member name. "12a" is attached as integer and then fails
    // ValidateNode.
    ASSERT_EQ(InvokeByName(cache.get(), "AttachDatatype", DISPATCH_METHOD,
                           {root, Variant("integer"), Variant(kXsd)}, &result),
              S_OK);
    ASSERT_EQ(InvokeByName(cache.get(), "ValidateNode", DISPATCH_METHOD, {root}, &result), S_OK);
    EXPECT_FALSE(result.asBool());
    // The SchemaCache property getter returns a dispatch pointer that must offer
    // IXMLDOMSchemaCollection2.
    ASSERT_EQ(InvokeByName(cache.get(), "SchemaCache", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_TRUE(ComPtr<IDispatch>(result.asDispatch()).query<IXMLDOMSchemaCollection2>());
}

// The module's datatype resources are read synchronously; when they cannot
// be read the built-in types are simply absent and construction still ends.
TEST(SchemaCacheResources, AMissingModuleLeavesNoBuiltinTypes)
{
    auto started = std::chrono::steady_clock::now();
    ComPtr<CXFormsSchemaCache> cache = MakeObject<CXFormsSchemaCache>("/nonexistent/module.so");
    // The 5-second bound checks that construction ends, and does not hang, when the module cannot
    // be read.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ComPtr<IXMLDOMDocument> document = Parse("<r>12</r>");
    // integer cannot be found because no built-in types were loaded, yet the user schema
    // collection is still available.
    EXPECT_EQ(cache->AttachDatatype(Root(document).get(), BStr("integer"), BStr(kXsd)), E_FAIL);
    ComPtr<IUnknown> collection;
    EXPECT_EQ(cache->get_SchemaCache(collection.put()), S_OK);
    EXPECT_TRUE(collection.query<IXMLDOMSchemaCollection2>());
}

}  // namespace
