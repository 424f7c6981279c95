/*
 * Checks a model's inline schema and extension elements. An xforms:schema's content is parsed into
 * a schema document, reached through its wrapper behaviour and added to the model's schema
 * collection. An xforms:extension's content is parsed into a single document under a wrapper
 * element. ErrorsOf reduces the errors report to the type and message number of each line starting
 * with "xforms-". The remaining helpers query a document interface, fetch its root, and read DOM
 * names, passing null along so failures show up in the assertions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/CExtension.h"
#include "engine/model/IXFormsExtension.h"
#include "engine/model/IXFormsModel.h"
#include "engine/model/IXFormsSchemaWrapper.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMElement.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"
#include "platform/xml/schema/IXMLDOMSchemaCollection2.h"
#include "tests/engine/framework/FormPage.h"

namespace {

const std::string kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

std::string SchemaText(const std::string& rootAttributes)
{
    // One simple type: a string restricted to three characters at most. rootAttributes goes on the
    // schema root so tests can set its id and targetNamespace.
    return R"(<xs:schema xmlns:xs=")" + kSchemaNamespace + R"(" )" + rootAttributes +
           R"(><xs:simpleType name="short"><xs:restriction base="xs:string"><xs:maxLength value="3"/></xs:restriction></xs:simpleType></xs:schema>)";
}

// The event type and message number of each exception line of the errors report.
std::vector<std::string> ErrorsOf(FormPage& form)
{
    std::vector<std::string> errors;
    for (const std::string& line : form.report("errors"))
        if (line.rfind("xforms-", 0) == 0)
            errors.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
    return errors;
}

ComPtr<IXMLDOMDocument> DocumentOf(const ComPtr<IUnknown>& object)
{
    // Empty when the object is not a document, which RootOf accepts.
    return object.query<IXMLDOMDocument>();
}

ComPtr<IXMLDOMElement> RootOf(IXMLDOMDocument* document)
{
    ComPtr<IXMLDOMElement> root;
    // A null document gives an empty root instead of a call through null.
    if (document) document->get_documentElement(root.put());
    return root;
}

std::string NamespaceOf(IXMLDOMNode* node)
{
    BStr text;
    // The result code is ignored; on failure the text stays empty.
    node->get_namespaceURI(&text);
    return text.str();
}

std::string BaseNameOf(IXMLDOMNode* node)
{
    BStr text;
    node->get_baseName(&text);
    return text.str();
}

// An inline schema whose root carries an id is named by that id in the
// page, and the model's "schema" attribute can name it as a fragment
// without a load of the page and without adding it twice.
TEST(SchemaElement, RootIdNamesTheSchemaElementAndTheModelAddsItOnce)
{
    struct Case {
        std::string name;
        std::string schemaAttribute;
    };
    // Both cases must end with one schema, whether or not the model also names the inline schema
    // by fragment.
    const std::vector<Case> cases{{"inline only", ""}, {"named by fragment", R"( schema="#s1")"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FormPage form(R"(<xforms:model id="m")" + test.schemaAttribute + R"(><xforms:schema>)" +
                      SchemaText(R"(id="s1" targetNamespace="urn:test:short")") +
                      R"(</xforms:schema></xforms:model>)");
        // The wrapper behaviour is found by the schema root's id "s1".
        ComPtr<IXFormsSchemaWrapper> wrapper = form.behavior<IXFormsSchemaWrapper>("s1");
        ASSERT_TRUE(wrapper);
        ComPtr<IUnknown> schema;
        ASSERT_EQ(wrapper->get_schema(schema.put()), S_OK);
        EXPECT_EQ(BaseNameOf(RootOf(DocumentOf(schema).get()).get()), "schema");
        EXPECT_EQ(ErrorsOf(form), std::vector<std::string>{});
        // Length 1 from script shows the fragment reference did not add the inline schema a second
        // time.
        EXPECT_EQ(form.script("m.schemas.length"), "1");
        ComPtr<IDispatch> schemas;
        ASSERT_EQ(form.behavior<IXFormsModel>("m")->get_schemas(schemas.put()), S_OK);
        BStr namespaceURI;
        ASSERT_EQ(schemas.query<IXMLDOMSchemaCollection2>()->get_namespaceURI(0, &namespaceURI), S_OK);
        // Index 0 of the collection is the inline schema's target namespace.
        EXPECT_EQ(namespaceURI.str(), "urn:test:short");
    }
}

TEST(SchemaElement, FailuresOfInlineSchemas)
{
    struct Case {
        std::string name;
        std::string model;
        std::vector<std::string> errors;
        std::string schemaCount;
    };
    const std::vector<Case> cases{
        // Content that is not well-formed leaves no schema and reports nothing.
        {"not well-formed",
         R"(<xforms:model id="m"><xforms:schema id="w"><xs:schema></xforms:schema></xforms:model>)",
         {},
         "0"},
        // A well-formed document that is no schema is refused by the collection.
        {"not a schema",
         R"(<xforms:model id="m"><xforms:schema id="w"><data/></xforms:schema></xforms:model>)",
         {"xforms-compute-exception\t1210"},
         "0"},
        // A fragment that names no inline schema cannot be loaded.
        {"unknown fragment",
         R"(<xforms:model id="m" schema="#nowhere"></xforms:model>)",
         {"xforms-link-exception\t101"},
         "0"},
        {"fragment naming another element",
         R"(<xforms:model id="m" schema="#other"></xforms:model><div id="other"></div>)",
         {"xforms-link-exception\t101"},
         "0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FormPage form(test.model);
        EXPECT_EQ(ErrorsOf(form), test.errors);
        EXPECT_EQ(form.script("m.schemas.length"), test.schemaCount);
    }
    FormPage broken(
        R"(<xforms:model id="m"><xforms:schema id="w"><xs:schema></xforms:schema></xforms:model>)");
    ComPtr<IUnknown> schema;
    // Unparsable content gives success with a null schema, not a failure code.
    EXPECT_EQ(broken.behavior<IXFormsSchemaWrapper>("w")->get_schema(schema.put()), S_OK);
    EXPECT_FALSE(schema);
    // A null out pointer is rejected with E_POINTER.
    EXPECT_EQ(broken.behavior<IXFormsSchemaWrapper>("w")->get_schema(nullptr), E_POINTER);
}

// Several sibling elements make one document under the wrapper, and
// prefixes declared on the page work inside the extension.
TEST(ExtensionElement, SiblingElementsLoadUnderOneWrapperWithThePagePrefixes)
{
    // "first" uses the page's xforms prefix, while "second" declares its own default namespace.
    FormPage form(R"(<xforms:model id="m"><xforms:extension id="x">)"
                  R"(<xforms:first a="1"/><second xmlns="urn:test:cc"><third/></second>)"
                  R"(</xforms:extension></xforms:model>)");
    ComPtr<IXFormsExtension> extension = form.behavior<IXFormsExtension>("x");
    ASSERT_TRUE(extension);
    ComPtr<IUnknown> first;
    ASSERT_EQ(extension->get_extension(first.put()), S_OK);
    ComPtr<IXMLDOMElement> root = RootOf(DocumentOf(first).get());
    ASSERT_TRUE(root);
    EXPECT_EQ(BaseNameOf(root.get()), "extension");
    // The root is the wrapper element in CExtension's wrapper namespace, not any of the content's
    // elements.
    EXPECT_EQ(NamespaceOf(root.get()), std::string(CExtension::kWrapperNamespace));
    ComPtr<IXMLDOMNodeList> children;
    ASSERT_EQ(root->get_childNodes(children.put()), S_OK);
    long length = 0;
    children->get_length(&length);
    ASSERT_EQ(length, 2);
    std::vector<std::string> names;
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> child;
        children->get_item(index, child.put());
        names.push_back(NamespaceOf(child.get()) + " " + BaseNameOf(child.get()));
    }
    // The children keep document order and their own namespaces, with the xforms prefix resolved
    // from the page.
    EXPECT_EQ(names, (std::vector<std::string>{"http://www.w3.org/2002/xforms first", "urn:test:cc second"}));

    // The same document on every request.
    ComPtr<IUnknown> second;
    ASSERT_EQ(extension->get_extension(second.put()), S_OK);
    // A second request returns the same object identity, not a fresh parse.
    EXPECT_TRUE(SameIdentity(first.get(), second.get()));
    EXPECT_EQ(extension->get_extension(nullptr), E_POINTER);
    EXPECT_EQ(ErrorsOf(form), std::vector<std::string>{});
}

TEST(ExtensionElement, ContentThatIsNotWellFormedGivesNoDocument)
{
    // "<open>" is never closed, so the content cannot parse.
    FormPage form(
        R"(<xforms:model id="m"><xforms:extension id="x"><open></xforms:extension></xforms:model>)");
    ComPtr<IUnknown> document;
    EXPECT_EQ(form.behavior<IXFormsExtension>("x")->get_extension(document.put()), S_OK);
    EXPECT_FALSE(document);
    // A failed parse gives a null document and reports no exception.
    EXPECT_EQ(ErrorsOf(form), std::vector<std::string>{});
}

// The wrapper's prefix must be a name XML takes as a prefix, whatever the
// content.
TEST(ExtensionElement, WrapperIsWellFormedAroundEmptyContent)
{
    FormPage form(R"(<xforms:model id="m"><xforms:extension id="x"></xforms:extension></xforms:model>)");
    ComPtr<IUnknown> document;
    ASSERT_EQ(form.behavior<IXFormsExtension>("x")->get_extension(document.put()), S_OK);
    ComPtr<IXMLDOMElement> root = RootOf(DocumentOf(document).get());
    ASSERT_TRUE(root);
    // Even with no content the wrapper parses and yields its root element.
    EXPECT_EQ(BaseNameOf(root.get()), "extension");
}

}  // namespace
