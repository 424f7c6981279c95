/*
 * Tests of the XSLT template and processor objects. A stylesheet document is compiled with
 * putref_stylesheet and processors are created from the template. Each run sets an input node,
 * optional parameters and extension objects keyed by namespace, then calls transform and reads the
 * output string. CTestObject is the extension object: expressions reach its members as P:Name(...)
 * through the P prefix that Stylesheet binds to kObjectsURI, and it records calls or answers from
 * its answer and callback fields. Compile, Transform, Succeeded and Failed clear and take the
 * recorded error description around each call, so a test sees only the error of the step it
 * checks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/xslt/IXSLProcessor.h"
#include "tests/CaseNames.h"

namespace {

constexpr const char* kObjectsURI = "urn:test:objects";

// A by-name object for expressions: records what it is called with and
// answers by member.
class CTestObject : public DispatchObject<CTestObject, ComObject<IDispatch>> {
public:
    // Each Record or Bracket call appends the member name and its arguments, first XPath argument
    // first; tests read these back after a run.
    std::vector<std::pair<std::string, DispatchArguments>> calls;
    Variant answer;                     // what Give returns
    // Must be set before a stylesheet reaches Callback, because calling an empty std::function
    // throws std::bad_function_call.
    std::function<Variant()> callback;  // what Callback does

    // The table maps dispatch ids and member names to handlers. Each handler gets the object, a
    // std::uint16_t that none of them reads, the arguments and the result slot.
    static const DispatchTable<CTestObject>& Members()
    {
        using Arguments = const DispatchArguments&;
        static const DispatchTable<CTestObject> table{
            {1, "Record",
             [](CTestObject& self, std::uint16_t, Arguments arguments, Variant*) {
                 self.calls.emplace_back("Record", arguments);
                 return S_OK;
             }},
            {2, "Echo",
             [](CTestObject&, std::uint16_t, Arguments arguments, Variant* result) {
                 *result = arguments.empty() ? Variant() : arguments[0];
                 return S_OK;
             }},
            {3, "Give",
             [](CTestObject& self, std::uint16_t, Arguments, Variant* result) {
                 *result = self.answer;
                 return S_OK;
             }},
            {4, "ContextSize",
             [](CTestObject&, std::uint16_t, Arguments, Variant* result) {
                 *result = Variant(7.0);
                 return S_OK;
             }},
            {5, "Fail",
             [](CTestObject&, std::uint16_t, Arguments, Variant*) {
                 // The HRESULT from error_info::Fail is returned, and the FailingCalls cases
                 // expect "deliberate failure" in the run's error.
                 return error_info::Fail(E_FAIL, "deliberate failure");
             }},
            {6, "Bracket",
             [](CTestObject& self, std::uint16_t, Arguments arguments, Variant* result) {
                 // The call is recorded before the checks, so a rejected call still counts in
                 // calls.
                 self.calls.emplace_back("Bracket", arguments);
                 ComPtr<IXMLDOMNodeList> nodes;
                 ComPtr<IXMLDOMNode> first;
                 BStr text;
                 // Needs exactly one argument: a node list whose first node's text can be read.
                 // Anything else gives DISP_E_TYPEMISMATCH; for a first node with text "x" the
                 // result is "[x]".
                 if (arguments.size() != 1 || arguments[0].type() != VT_DISPATCH ||
                     FAILED(
                         arguments[0].asDispatch()->QueryInterface(IXMLDOMNodeList::iid, nodes.putVoid())) ||
                     nodes->get_item(0, first.put()) != S_OK || FAILED(first->get_text(&text)))
                     return DISP_E_TYPEMISMATCH;
                 *result = Variant("[" + text.str() + "]");
                 return S_OK;
             }},
            {7, "Callback",
             [](CTestObject& self, std::uint16_t, Arguments, Variant* result) {
                 *result = self.callback();
                 return S_OK;
             }},
            {8, "Throw",
             [](CTestObject&, std::uint16_t, Arguments arguments, Variant*) {
                 // at(5) throws std::out_of_range unless six or more arguments arrive, so
                 // P:Throw() with none fails through an exception rather than an HRESULT.
                 return arguments.at(5).type() == VT_EMPTY ? S_OK : S_FALSE;
             }},
        };
        return table;
    }
};

// A local parser that loads through a DOM document created by program id. EXPECT keeps it usable
// in a non-void helper, so the document is returned even after a failed load.
ComPtr<IXMLDOMDocument> Parse(const std::string& xml)
{
    ComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateInstance("Msxml2.DOMDocument.4.0", document), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(document->loadXML(xml, &loaded), S_OK);
    EXPECT_EQ(loaded, VARIANT_TRUE) << xml;
    return document;
}

ComPtr<IXMLDOMNode> Select(IXMLDOMNode* context, const std::string& expression)
{
    ComPtr<IXMLDOMNode> node;
    // The expression is streamed with any failure, so the failing path shows in the output.
    EXPECT_EQ(context->selectSingleNode(expression, node.put()), S_OK) << expression;
    return node;
}

std::string Stylesheet(const std::string& body, const std::string& topLevel = "")
{
    // The one template matches elements, text, attributes and the root, so body runs for any kind
    // of input node. P is bound to the objects namespace and Q to a namespace that no object is
    // ever added for. topLevel goes before the template.
    return std::string(
               "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
               "xmlns:Q='urn:test:unregistered' xmlns:P='") +
           kObjectsURI + "'>" + topLevel + "<xsl:template match='* | text() | @* | /'>" + body +
           "</xsl:template></xsl:stylesheet>";
}

// A compiled template, or the failure and its error description.
struct Compilation {
    ComPtr<IXSLTemplate> stylesheetTemplate;
    HRESULT result = E_FAIL;
    std::string error;
};

Compilation Compile(const std::string& stylesheet)
{
    Compilation compilation;
    // The template is created before the stylesheet is parsed, so it exists even when compiling
    // fails and tests can still call createProcessor on it.
    EXPECT_EQ(CreateInstance("Msxml2.XSLTemplate.4.0", compilation.stylesheetTemplate), S_OK);
    ComPtr<IXMLDOMDocument> document = Parse(stylesheet);
    // Clearing first means Take returns only a description recorded by putref_stylesheet.
    error_info::Clear();
    compilation.result = compilation.stylesheetTemplate->putref_stylesheet(document.get());
    compilation.error = error_info::Take();
    return compilation;
}

ComPtr<IXSLProcessor> ProcessorFor(const std::string& stylesheet)
{
    Compilation compilation = Compile(stylesheet);
    EXPECT_EQ(compilation.result, S_OK) << compilation.error;
    ComPtr<IXSLProcessor> processor;
    // Only a compiled template yields a processor; the compile error is streamed if compiling
    // fails.
    EXPECT_EQ(compilation.stylesheetTemplate->createProcessor(processor.put()), S_OK);
    return processor;
}

// The outcome of one transformation.
struct Run {
    HRESULT result = E_FAIL;
    VARIANT_BOOL done = VARIANT_FALSE;
    std::string output;
    std::string error;
};

Run Transform(IXSLProcessor* processor, IXMLDOMNode* input)
{
    Run run;
    // The input is passed as the node's IDispatch; put_input refuses values that are not DOM
    // nodes.
    EXPECT_EQ(processor->put_input(Variant(ComPtr<IDispatch>(input))), S_OK);
    error_info::Clear();
    run.result = processor->transform(&run.done);
    run.error = error_info::Take();
    Variant output;
    // The output is read even after a failed run, so Failed also exercises get_output.
    EXPECT_EQ(processor->get_output(&output), S_OK);
    run.output = output.asString().str();
    return run;
}

std::string Succeeded(IXSLProcessor* processor, IXMLDOMNode* input)
{
    Run run = Transform(processor, input);
    EXPECT_EQ(run.result, S_OK) << run.error;
    EXPECT_EQ(run.done, VARIANT_TRUE);
    return run.output;
}

std::string Failed(IXSLProcessor* processor, IXMLDOMNode* input)
{
    Run run = Transform(processor, input);
    // A failed run must report E_FAIL with done false and a non-empty description, which is
    // returned for the caller to search.
    EXPECT_EQ(run.result, E_FAIL);
    EXPECT_EQ(run.done, VARIANT_FALSE);
    EXPECT_FALSE(run.error.empty());
    return run.error;
}

// Reads the whole file and drops trailing newlines and spaces, so a file holding "name\n" compares
// as "name".
std::string FileText(const char* path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string content = text.str();
    while (!content.empty() && (content.back() == '\n' || content.back() == ' ')) content.pop_back();
    return content;
}

// --- Compilation -------------------------------------------------------------

struct CompileFailure {
    const char* name;
    std::string stylesheet;
    const char* expectedInError;
};

class RefusedStylesheets : public testing::TestWithParam<CompileFailure> {};

TEST_P(RefusedStylesheets, FailToCompileWithADescription)
{
    Compilation compilation = Compile(GetParam().stylesheet);
    EXPECT_EQ(compilation.result, E_FAIL);
    // Each case names text the description must contain, such as the unknown function's name or
    // the quoted undeclared prefix 'Z'.
    EXPECT_NE(compilation.error.find(GetParam().expectedInError), std::string::npos) << compilation.error;
    ComPtr<IXSLProcessor> processor;
    error_info::Clear();
    // A template whose compile failed refuses createProcessor with E_FAIL, leaves the processor
    // null and reports the same description again.
    EXPECT_EQ(compilation.stylesheetTemplate->createProcessor(processor.put()), E_FAIL);
    EXPECT_FALSE(processor);
    EXPECT_NE(error_info::Take().find(GetParam().expectedInError), std::string::npos);
}

// Besides malformed stylesheets, the document() function, import, include and strip-space are
// refused when compiling, so they never reach a run.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStylesheets,
    testing::Values(
        CompileFailure{"NotAStylesheet", "<root/>", "stylesheet"},
        CompileFailure{"MissingSelect", Stylesheet("<xsl:value-of/>"), "select"},
        CompileFailure{"UnknownFunction", Stylesheet("<xsl:value-of select='frobnicate(1)'/>"), "frobnicate"},
        CompileFailure{"UndeclaredFunctionPrefix", Stylesheet("<xsl:value-of select='Z:Result(1)'/>"), "'Z'"},
        CompileFailure{"UndeclaredNameTestPrefix", Stylesheet("<xsl:if test='Z:a'>x</xsl:if>"), "'Z'"},
        CompileFailure{"UndeclaredAttributePrefix", Stylesheet("<xsl:value-of select='@Z:a'/>"), "'Z'"},
        CompileFailure{"UndeclaredWildcardPrefix", Stylesheet("<xsl:for-each select='Z:*'/>"), "'Z'"},
        CompileFailure{"DocumentFunction",
                       Stylesheet("<xsl:value-of select=\"document('file:///etc/hostname')\"/>"),
                       "document()"},
        CompileFailure{"ImportOfAFile",
                       "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                       "<xsl:import href='file:///etc/hostname'/></xsl:stylesheet>",
                       "import"},
        CompileFailure{"IncludeOfAFile",
                       "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                       "<xsl:include href='/etc/hostname'/></xsl:stylesheet>",
                       "include"},
        CompileFailure{"StripSpace",
                       Stylesheet("<xsl:value-of select='.'/>", "<xsl:strip-space elements='*'/>"),
                       "strip-space"}),
    [](const testing::TestParamInfo<CompileFailure>& info) { return std::string(info.param.name); });

TEST(XsltCompilation, RefusedFileAccessRevealsNothingOfTheFile)
{
    // If the file is missing or empty there is nothing to look for, so the test is skipped.
    std::string hostname = FileText("/etc/hostname");
    if (hostname.empty()) GTEST_SKIP() << "no /etc/hostname here";
    for (const char* instruction : {"import", "include"}) {
        Compilation compilation = Compile(
            std::string(
                "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:") +
            instruction + " href='file:///etc/hostname'/></xsl:stylesheet>");
        EXPECT_EQ(compilation.result, E_FAIL);
        // The compile error must not contain the referenced file's contents.
        EXPECT_EQ(compilation.error.find(hostname), std::string::npos) << compilation.error;
    }
}

TEST(XsltCompilation, CreatesByBothProgramIdsAndKeepsTheGivenStylesheet)
{
    // Both the versioned and the unversioned program id must create working templates.
    for (const char* programId : {"Msxml2.XSLTemplate.4.0", "Msxml2.XSLTemplate"}) {
        ComPtr<IXSLTemplate> stylesheetTemplate;
        ASSERT_EQ(CreateInstance(programId, stylesheetTemplate), S_OK) << programId;
        ComPtr<IXMLDOMDocument> document = Parse(Stylesheet("<xsl:value-of select='.'/>"));
        ASSERT_EQ(stylesheetTemplate->putref_stylesheet(document.get()), S_OK);
        ComPtr<IXMLDOMNode> given;
        ASSERT_EQ(stylesheetTemplate->get_stylesheet(given.put()), S_OK);
        // get_stylesheet hands back the very node that was given, compared by COM identity, not a
        // copy.
        EXPECT_EQ(IdentityOf(given), IdentityOf(document));
        ComPtr<IXSLProcessor> processor;
        ASSERT_EQ(stylesheetTemplate->createProcessor(processor.put()), S_OK);
        ComPtr<IXSLTemplate> owner;
        ASSERT_EQ(processor->get_ownerTemplate(owner.put()), S_OK);
        // ownerTemplate leads back to the template that created the processor.
        EXPECT_EQ(IdentityOf(owner), IdentityOf(stylesheetTemplate));
    }
}

TEST(XsltCompilation, AcceptsAStylesheetElementWithNamespacesDeclaredAbove)
{
    // The P prefix is declared on holder, outside the stylesheet element, so compiling must take
    // the namespaces in scope from ancestors.
    ComPtr<IXMLDOMDocument> holder = Parse(std::string("<holder xmlns:P='") + kObjectsURI +
                                           "'><xsl:stylesheet version='1.0' "
                                           "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template "
                                           "match='/'><xsl:value-of select='P:ContextSize()'/></xsl:template>"
                                           "</xsl:stylesheet></holder>");
    ComPtr<IXMLDOMNode> element = Select(holder.get(), "/holder/*");
    ComPtr<IXSLTemplate> stylesheetTemplate;
    ASSERT_EQ(CreateInstance("Msxml2.XSLTemplate", stylesheetTemplate), S_OK);
    // putref_stylesheet also accepts an element node, not only a document.
    ASSERT_EQ(stylesheetTemplate->putref_stylesheet(element.get()), S_OK) << error_info::Take();
    ComPtr<IXSLProcessor> processor;
    ASSERT_EQ(stylesheetTemplate->createProcessor(processor.put()), S_OK);
    auto object = MakeObject<CTestObject>();
    ASSERT_EQ(processor->addObject(object.get(), kObjectsURI), S_OK);
    // ContextSize answers 7.0, which value-of writes as "7".
    EXPECT_EQ(Succeeded(processor.get(), Parse("<r/>").get()), "7");
}

// --- Input -------------------------------------------------------------------

struct InputCase {
    const char* select;
    const char* expected;
};

void PrintTo(const InputCase& input, std::ostream* out)
{
    *out << '"' << input.select << '"';
}

class InputNodes : public testing::TestWithParam<InputCase> {};

TEST_P(InputNodes, AreTheCurrentNodeAtPositionOneOfOne)
{
    // For input /r/a the template writes "a=text 1/1": the name, the string value, and position
    // and last of the one-node list the run starts with.
    ComPtr<IXSLProcessor> processor = ProcessorFor(
        Stylesheet("<xsl:value-of select=\"concat(name(), '=', ., ' ', position(), '/', last())\"/>"));
    ComPtr<IXMLDOMDocument> document = Parse("<r><a id='7'>text</a></r>");
    ComPtr<IXMLDOMNode> input = Select(document.get(), GetParam().select);
    EXPECT_EQ(Succeeded(processor.get(), input.get()), GetParam().expected);
    Variant given;
    ASSERT_EQ(processor->get_input(&given), S_OK);
    // get_input returns the same node that was set, compared by identity.
    EXPECT_EQ(IdentityOf(given.asDispatch()), IdentityOf(input));
}

// A text node and the document node have no name, so their output starts with "="; the root's
// string value is the text of its only text descendant.
INSTANTIATE_TEST_SUITE_P(Kinds, InputNodes,
                         testing::Values(InputCase{"/r/a", "a=text 1/1"}, InputCase{"/r/a/@id", "id=7 1/1"},
                                         InputCase{"/r/a/text()", "=text 1/1"}, InputCase{"/", "=text 1/1"}),
                         [](const testing::TestParamInfo<InputCase>& info) {
                             return CaseName(info.index, info.param.select);
                         });

TEST(XsltInput, IsRequiredAndMustBeANodeOfTheDom)
{
    ComPtr<IXSLProcessor> processor = ProcessorFor(Stylesheet("<xsl:value-of select='.'/>"));
    VARIANT_BOOL done = VARIANT_TRUE;
    // Without input a run fails and done is set to false rather than left as it was.
    EXPECT_EQ(processor->transform(&done), E_FAIL);
    EXPECT_EQ(done, VARIANT_FALSE);
    EXPECT_EQ(processor->put_input(Variant("text")), E_INVALIDARG);
    // A dispatch object that is not a DOM node is refused like a plain string.
    EXPECT_EQ(processor->put_input(Variant(ComPtr<IDispatch>(MakeObject<CTestObject>()))), E_INVALIDARG);
}

TEST(XsltInput, FollowsTheInputAcrossDocuments)
{
    ComPtr<IXSLProcessor> processor = ProcessorFor(Stylesheet("<xsl:value-of select='count(//*)'/>"));
    ComPtr<IXMLDOMDocument> small = Parse("<r/>");
    ComPtr<IXMLDOMDocument> larger = Parse("<r><a/><b/></r>");
    EXPECT_EQ(Succeeded(processor.get(), small.get()), "1");
    EXPECT_EQ(Succeeded(processor.get(), larger.get()), "3");
    EXPECT_EQ(Succeeded(processor.get(), small.get()), "1");
}

TEST(XsltInput, SeesEditsOfTheDocumentBetweenRuns)
{
    ComPtr<IXSLProcessor> processor = ProcessorFor(Stylesheet("<xsl:value-of select='count(//item)'/>"));
    ComPtr<IXMLDOMDocument> document = Parse("<r><item/></r>");
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "1");
    ComPtr<IXMLDOMElement> added;
    ASSERT_EQ(document->createElement("item", added.put()), S_OK);
    ComPtr<IXMLDOMNode> appended;
    ASSERT_EQ(Select(document.get(), "/r")->appendChild(added.get(), appended.put()), S_OK);
    // The appended item is counted, so each run reads the document as it stands at that moment.
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "2");
}

TEST(XsltInput, RunsLeaveNoMarksInTheInputDocument)
{
    // generate-id must give the element and its attribute different ids, and the checks below
    // require that nothing is stored in the nodes to do so.
    ComPtr<IXSLProcessor> processor =
        ProcessorFor(Stylesheet("<xsl:value-of select='generate-id(//a) != generate-id(//a/@id)'/>"));
    ComPtr<IXMLDOMDocument> document = Parse("<r><a id='1'>t</a><b/></r>");
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "true");
    for (const char* path : {"/r", "/r/a", "/r/a/text()", "/r/b"}) {
        // xml_bridge::NodeOf gives the libxml2 node behind a DOM node. psvi must stay null on
        // every node, and content must stay null on elements.
        xmlNodePtr node = xml_bridge::NodeOf(Select(document.get(), path).get());
        ASSERT_TRUE(node);
        EXPECT_EQ(node->psvi, nullptr) << path;
        if (node->type == XML_ELEMENT_NODE) {
            EXPECT_EQ(node->content, nullptr) << path;
        }
    }
    // The attribute is read through xmlAttrPtr, the libxml2 type for attribute nodes, to reach its
    // own psvi field.
    auto* attribute =
        reinterpret_cast<xmlAttrPtr>(xml_bridge::NodeOf(Select(document.get(), "/r/a/@id").get()));
    EXPECT_EQ(attribute->psvi, nullptr);
}

TEST(XsltInput, ResetClearsInputAndOutputButKeepsParameters)
{
    ComPtr<IXSLProcessor> processor =
        ProcessorFor(Stylesheet("<xsl:value-of select='$p'/>", "<xsl:param name='p'/>"));
    ASSERT_EQ(processor->addParameter("p", Variant("kept"), ""), S_OK);
    ComPtr<IXMLDOMDocument> document = Parse("<r/>");
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "kept");
    // reset clears input and output, but parameters survive, so the next run with the same input
    // prints "kept" again.
    ASSERT_EQ(processor->reset(), S_OK);
    Variant input, output;
    ASSERT_EQ(processor->get_input(&input), S_OK);
    EXPECT_TRUE(input.isEmpty());
    ASSERT_EQ(processor->get_output(&output), S_OK);
    EXPECT_EQ(output.asString().str(), "");
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "kept");
}

// --- Parameters --------------------------------------------------------------

TEST(XsltParameters, ABooleanParameterTogglesABranchBetweenRuns)
{
    // analyze is declared without a select, so before any addParameter its value is the empty
    // string and the test is false.
    ComPtr<IXSLProcessor> processor =
        ProcessorFor(Stylesheet("<xsl:if test='$analyze'>analyzed:</xsl:if><xsl:value-of select='name()'/>",
                                "<xsl:param name='analyze'/>"));
    ComPtr<IXMLDOMDocument> document = Parse("<r/>");
    ComPtr<IXMLDOMNode> root = Select(document.get(), "/r");
    EXPECT_EQ(Succeeded(processor.get(), root.get()), "r");
    for (bool analyze : {true, false, true}) {
        // Adding a parameter under a name already given replaces its value for the next run; the
        // sequence true, false, true shows both directions.
        ASSERT_EQ(processor->addParameter("analyze", Variant(analyze), ""), S_OK);
        EXPECT_EQ(Succeeded(processor.get(), root.get()), analyze ? "analyzed:r" : "r");
    }
}

struct ParameterCase {
    const char* name;
    std::function<Variant(IXMLDOMDocument*)> value;
    const char* expected;
};

class ParameterValues : public testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterValues, ArriveWithTheirXPathType)
{
    ComPtr<IXSLProcessor> processor =
        ProcessorFor(Stylesheet("<xsl:value-of select=\"concat(boolean($v), ' ', number($v), ' ', "
                                "string($v), ' ', count(/r/*[$v]))\"/>",
                                "<xsl:param name='v'/>"));
    ComPtr<IXMLDOMDocument> document = Parse("<r><a>5</a><b>6</b></r>");
    ASSERT_EQ(processor->addParameter("v", GetParam().value(document.get()), ""), S_OK);
    EXPECT_EQ(Succeeded(processor.get(), document.get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ParameterValues,
    testing::Values(
        ParameterCase{"Boolean", [](IXMLDOMDocument*) { return Variant(false); }, "false 0 false 0"},
        ParameterCase{"Double", [](IXMLDOMDocument*) { return Variant(2.0); }, "true 2 2 1"},
        ParameterCase{"Integer", [](IXMLDOMDocument*) { return Variant(std::int32_t{1}); }, "true 1 1 1"},
        ParameterCase{"String", [](IXMLDOMDocument*) { return Variant("x"); }, "true NaN x 2"},
        ParameterCase{
            "Node",
            [](IXMLDOMDocument* document) { return Variant(ComPtr<IDispatch>(Select(document, "/r/b"))); },
            "true 6 6 2"},
        ParameterCase{"NodeList",
                      [](IXMLDOMDocument* document) {
                          ComPtr<IXMLDOMNodeList> nodes;
                          EXPECT_EQ(document->selectNodes("/r/*", nodes.put()), S_OK);
                          return Variant(ComPtr<IDispatch>(nodes));
                      },
                      "true 5 5 2"}),
    [](const testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); });

TEST(XsltParameters, ANameIsRequired)
{
    ComPtr<IXSLProcessor> processor = ProcessorFor(Stylesheet("<xsl:value-of select='.'/>"));
    // An empty parameter name is refused with E_INVALIDARG.
    EXPECT_EQ(processor->addParameter("", Variant(1.0), ""), E_INVALIDARG);
}

// --- Extension objects -------------------------------------------------------

class ExtensionObjects : public testing::Test {
protected:
    // Compiles body with Stylesheet, so P names the fixture's object, and registers that object
    // for the processor's runs.
    ComPtr<IXSLProcessor> processorWith(const std::string& body, const std::string& topLevel = "")
    {
        ComPtr<IXSLProcessor> processor = ProcessorFor(Stylesheet(body, topLevel));
        EXPECT_EQ(processor->addObject(object.get(), kObjectsURI), S_OK);
        return processor;
    }

    // A fresh object per test, so calls and answer start empty.
    ComPtr<CTestObject> object = MakeObject<CTestObject>();
    // Two a elements with values 1 and 2 and a b with x; the result and argument cases rely on
    // these values.
    ComPtr<IXMLDOMDocument> document = Parse("<r><a>1</a><a>2</a><b>x</b></r>");
};

TEST_F(ExtensionObjects, MembersAreCalledWithoutRegardToCase)
{
    // Member lookup ignores case, so all three spellings reach ContextSize.
    for (const char* call : {"P:ContextSize()", "P:contextsize()", "P:CONTEXTSIZE()"}) {
        ComPtr<IXSLProcessor> processor = processorWith(std::string("<xsl:value-of select='") + call + "'/>");
        EXPECT_EQ(Succeeded(processor.get(), document.get()), "7") << call;
    }
}

TEST_F(ExtensionObjects, ArgumentsArriveFirstFirstWithTheirTypes)
{
    // The arguments are a number, a string, a boolean, a two-node node-set and an empty node-set.
    ComPtr<IXSLProcessor> processor =
        processorWith("<xsl:value-of select=\"P:Record(1.5, 'text', true(), /r/a, /r/nothing)\"/>");
    Succeeded(processor.get(), document.get());
    ASSERT_EQ(object->calls.size(), 1u);
    const DispatchArguments& arguments = object->calls[0].second;
    ASSERT_EQ(arguments.size(), 5u);
    // arguments[0] is the first argument as written: numbers arrive as VT_R8, strings as VT_BSTR
    // and booleans as VT_BOOL.
    EXPECT_EQ(arguments[0].type(), VT_R8);
    EXPECT_EQ(arguments[0].asDouble(), 1.5);
    EXPECT_EQ(arguments[1].type(), VT_BSTR);
    EXPECT_EQ(arguments[1].asString().str(), "text");
    EXPECT_EQ(arguments[2].type(), VT_BOOL);
    EXPECT_EQ(arguments[2].asVariantBool(), VARIANT_TRUE);
    ASSERT_EQ(arguments[3].type(), VT_DISPATCH);
    ComPtr<IXMLDOMNodeList> given;
    ASSERT_EQ(arguments[3].asDispatch()->QueryInterface(IXMLDOMNodeList::iid, given.putVoid()), S_OK);
    ComPtr<IXMLDOMNodeList> expected;
    ASSERT_EQ(document->selectNodes("/r/a", expected.put()), S_OK);
    long length = 0;
    ASSERT_EQ(given->get_length(&length), S_OK);
    ASSERT_EQ(length, 2);
    // The node-set arrives as a node list holding the DOM's own nodes in document order, compared
    // by identity.
    for (long i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> fromCall, fromDom;
        ASSERT_EQ(given->get_item(i, fromCall.put()), S_OK);
        ASSERT_EQ(expected->get_item(i, fromDom.put()), S_OK);
        EXPECT_EQ(IdentityOf(fromCall), IdentityOf(fromDom)) << i;
    }
    ComPtr<IXMLDOMNodeList> empty;
    // An empty node-set still arrives as a node list of length 0, not as an empty Variant.
    ASSERT_EQ(arguments[4].asDispatch()->QueryInterface(IXMLDOMNodeList::iid, empty.putVoid()), S_OK);
    ASSERT_EQ(empty->get_length(&length), S_OK);
    EXPECT_EQ(length, 0);
}

struct ResultCase {
    const char* name;
    std::function<Variant(IXMLDOMDocument*)> answer;
    const char* expression;  // applied to the answer, P:Give()
    const char* expected;
};

class ExtensionResults : public ExtensionObjects, public testing::WithParamInterface<ResultCase> {};

TEST_P(ExtensionResults, ComeBackAsXPathValues)
{
    object->answer = GetParam().answer(document.get());
    ComPtr<IXSLProcessor> processor =
        processorWith(std::string("<xsl:value-of select=\"") + GetParam().expression + "\"/>");
    EXPECT_EQ(Succeeded(processor.get(), document.get()), GetParam().expected);
}

// Float and Short answers become XPath numbers: 0.5+1 prints 1.5 and -2+1 prints -1. An empty
// Variant becomes the empty string, and the list of both a elements counts 2 and sums 1+2=3.
INSTANTIATE_TEST_SUITE_P(
    Types, ExtensionResults,
    testing::Values(
        ResultCase{"String", [](IXMLDOMDocument*) { return Variant("abc"); }, "concat(P:Give(), '!')",
                   "abc!"},
        ResultCase{"Double", [](IXMLDOMDocument*) { return Variant(2.5); }, "P:Give() * 2", "5"},
        ResultCase{"Float", [](IXMLDOMDocument*) { return Variant::Float(0.5f); }, "P:Give() + 1", "1.5"},
        ResultCase{"Integer", [](IXMLDOMDocument*) { return Variant(std::int32_t{3}); }, "P:Give() + 1", "4"},
        ResultCase{"Short", [](IXMLDOMDocument*) { return Variant::Short(-2); }, "P:Give() + 1", "-1"},
        ResultCase{"BooleanTrue", [](IXMLDOMDocument*) { return Variant(true); }, "P:Give() and true()",
                   "true"},
        ResultCase{"BooleanFalse", [](IXMLDOMDocument*) { return Variant(false); }, "string(P:Give())",
                   "false"},
        ResultCase{"Empty", [](IXMLDOMDocument*) { return Variant(); }, "concat('[', P:Give(), ']')", "[]"},
        ResultCase{
            "Node",
            [](IXMLDOMDocument* document) { return Variant(ComPtr<IDispatch>(Select(document, "/r/b"))); },
            "concat(name(P:Give()), '=', P:Give())", "b=x"},
        ResultCase{"NodeList",
                   [](IXMLDOMDocument* document) {
                       ComPtr<IXMLDOMNodeList> nodes;
                       EXPECT_EQ(document->selectNodes("/r/a", nodes.put()), S_OK);
                       return Variant(ComPtr<IDispatch>(nodes));
                   },
                   "concat(count(P:Give()), ' ', sum(P:Give()))", "2 3"},
        ResultCase{"NodeOfAnotherDocument",
                   [](IXMLDOMDocument*) {
                       // The text node is created by scratch but never inserted into it; the run
                       // must still read its text after the lambda returns.
                       ComPtr<IXMLDOMDocument> scratch = Parse("<s>scratch</s>");
                       ComPtr<IXMLDOMText> text;
                       EXPECT_EQ(scratch->createTextNode("from scratch", text.put()), S_OK);
                       return Variant(ComPtr<IDispatch>(text));  // the scratch document goes away
                   },
                   "string(P:Give())", "from scratch"}),
    [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST_F(ExtensionObjects, ANodeSetFromAnObjectIsIteratedWithANestedCallPerNode)
{
    ComPtr<IXMLDOMNodeList> nodes;
    // The union holds three nodes in document order: a (1), a (2) and b (x).
    ASSERT_EQ(document->selectNodes("//a | //b", nodes.put()), S_OK);
    object->answer = Variant(ComPtr<IDispatch>(nodes));
    ComPtr<IXSLProcessor> processor =
        processorWith("<xsl:for-each select='P:Give()'><xsl:value-of select='P:Bracket(.)'/></xsl:for-each>");
    // for-each calls Bracket once per node with "." as a one-node list, so three calls give
    // "[1][2][x]".
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "[1][2][x]");
    ASSERT_EQ(object->calls.size(), 3u);
    ComPtr<IXMLDOMNodeList> argument;
    ASSERT_EQ(
        object->calls[2].second[0].asDispatch()->QueryInterface(IXMLDOMNodeList::iid, argument.putVoid()),
        S_OK);
    ComPtr<IXMLDOMNode> node;
    ASSERT_EQ(argument->get_item(0, node.put()), S_OK);
    // The third call's argument holds the document's own b node, not a copy.
    EXPECT_EQ(IdentityOf(node), IdentityOf(Select(document.get(), "/r/b")));
}

TEST_F(ExtensionObjects, NodesOfAnotherDocumentCanBeIterated)
{
    object->callback = [] {
        // The node list comes from a document made inside the callback; name(..) for each t is s,
        // so the run writes "s:u" then "s:v".
        ComPtr<IXMLDOMDocument> scratch = Parse("<s><t>u</t><t>v</t></s>");
        ComPtr<IXMLDOMNodeList> nodes;
        EXPECT_EQ(scratch->selectNodes("/s/t", nodes.put()), S_OK);
        return Variant(ComPtr<IDispatch>(nodes));
    };
    ComPtr<IXSLProcessor> processor = processorWith(
        "<xsl:for-each select='P:Callback()'><xsl:value-of select=\"concat(name(..), ':', "
        ".)\"/></xsl:for-each>");
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "s:us:v");
}

struct FailingCall {
    const char* name;
    const char* select;
    const char* expectedInError;
};

class FailingCalls : public ExtensionObjects, public testing::WithParamInterface<FailingCall> {};

TEST_P(FailingCalls, FailTheTransformAndLeaveTheProcessorUsable)
{
    // fail chooses between the failing expression and the literal "fine" without recompiling.
    ComPtr<IXSLProcessor> processor = processorWith(
        std::string("<xsl:choose><xsl:when test='$fail'><xsl:value-of select=\"") + GetParam().select +
            "\"/></xsl:when><xsl:otherwise>fine</xsl:otherwise></xsl:choose>",
        "<xsl:param name='fail'/>");
    // Two rounds of fail then succeed show that a failed run leaves nothing behind that breaks the
    // next run or the next failure.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(processor->addParameter("fail", Variant(true), ""), S_OK);
        std::string error = Failed(processor.get(), document.get());
        EXPECT_NE(error.find(GetParam().expectedInError), std::string::npos) << error;
        ASSERT_EQ(processor->addParameter("fail", Variant(false), ""), S_OK);
        EXPECT_EQ(Succeeded(processor.get(), document.get()), "fine");
    }
}

// The failures come from a member's error, an unknown member, a C++ exception from Throw, a
// failure nested in concat, an XPath type error in count(1), and the Q prefix that has no object.
// Each description must name the culprit.
INSTANTIATE_TEST_SUITE_P(Cases, FailingCalls,
                         testing::Values(FailingCall{"FailingMember", "P:Fail()", "deliberate failure"},
                                         FailingCall{"UnknownMember", "P:NoSuchMember()", "NoSuchMember"},
                                         FailingCall{"ThrowingMember", "P:Throw()", "Throw"},
                                         FailingCall{"FailureInsideAnExpression",
                                                     "concat('a', P:Fail(), 'b')", "deliberate failure"},
                                         FailingCall{"XPathTypeError", "count(1)", "XPath"},
                                         FailingCall{"NamespaceWithoutObject", "Q:Anything()", "Anything"}),
                         [](const testing::TestParamInfo<FailingCall>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ExtensionObjects, ExsltFunctionsStayAvailableBesideTheObjects)
{
    ComPtr<IXSLProcessor> processor = processorWith(
        "<xsl:value-of xmlns:str='http://exslt.org/strings' "
        "select=\"concat(count(str:tokenize('a b c', ' ')), P:ContextSize())\"/>");
    // str:tokenize splits 'a b c' into 3 tokens and ContextSize adds 7, so concat gives "37".
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "37");
}

TEST_F(ExtensionObjects, AddingAnObjectForTheSameURIReplacesItAndNullRemovesIt)
{
    ComPtr<IXSLProcessor> processor = processorWith("<xsl:value-of select='P:Give()'/>");
    object->answer = Variant("first");
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "first");
    auto replacement = MakeObject<CTestObject>();
    replacement->answer = Variant("second");
    // A second addObject for the same namespace replaces the first object.
    ASSERT_EQ(processor->addObject(replacement.get(), kObjectsURI), S_OK);
    EXPECT_EQ(Succeeded(processor.get(), document.get()), "second");
    // A null object removes the registration, so P:Give() then fails and the description names
    // Give.
    ASSERT_EQ(processor->addObject(nullptr, kObjectsURI), S_OK);
    EXPECT_NE(Failed(processor.get(), document.get()).find("Give"), std::string::npos);
}

TEST_F(ExtensionObjects, TwoProcessorsOfOneTemplateKeepTheirOwnObjectsAndInputs)
{
    // Both processors come from one compiled template.
    Compilation compilation = Compile(Stylesheet("<xsl:value-of select=\"concat(P:Give(), ':', name())\"/>"));
    ASSERT_EQ(compilation.result, S_OK) << compilation.error;
    ComPtr<IXSLProcessor> first, second;
    ASSERT_EQ(compilation.stylesheetTemplate->createProcessor(first.put()), S_OK);
    ASSERT_EQ(compilation.stylesheetTemplate->createProcessor(second.put()), S_OK);
    auto other = MakeObject<CTestObject>();
    object->answer = Variant("one");
    other->answer = Variant("two");
    ASSERT_EQ(first->addObject(object.get(), kObjectsURI), S_OK);
    ASSERT_EQ(second->addObject(other.get(), kObjectsURI), S_OK);
    ComPtr<IXMLDOMDocument> otherDocument = Parse("<q/>");
    // Two alternating rounds show that neither run changes the other processor's object or input.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Succeeded(first.get(), Select(document.get(), "/r/b").get()), "one:b");
        EXPECT_EQ(Succeeded(second.get(), Select(otherDocument.get(), "/q").get()), "two:q");
    }
}

// Processors of one template take turns with the stylesheet's kept
// transformation contexts over one document; each run sees only its own
// processor's objects and parameters (a parameter another processor set
// keeps its default here), also after the processor that ran last is gone.
TEST_F(ExtensionObjects, ProcessorsTakingTurnsOverOneDocumentKeepTheirOwnObjectsAndParameters)
{
    Compilation compilation = Compile(Stylesheet(
        "<xsl:value-of select=\"concat(P:Give(), ':', $p, ':', name())\"/>", "<xsl:param name='p'/>"));
    ASSERT_EQ(compilation.result, S_OK) << compilation.error;
    // The local answering pointer ends with the lambda, so later runs depend on the processor
    // keeping its object.
    auto processorAnswering = [&](const char* answer) {
        ComPtr<IXSLProcessor> processor;
        EXPECT_EQ(compilation.stylesheetTemplate->createProcessor(processor.put()), S_OK);
        auto answering = MakeObject<CTestObject>();
        answering->answer = Variant(answer);
        EXPECT_EQ(processor->addObject(answering.get(), kObjectsURI), S_OK);
        return processor;
    };
    ComPtr<IXSLProcessor> first = processorAnswering("one");
    ComPtr<IXSLProcessor> second = processorAnswering("two");
    ASSERT_EQ(first->addParameter("p", Variant("set"), ""), S_OK);
    ComPtr<IXMLDOMNode> a = Select(document.get(), "/r/a");
    ComPtr<IXMLDOMNode> b = Select(document.get(), "/r/b");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Succeeded(first.get(), a.get()), "one:set:a");
        // second never set p, so $p keeps its empty default and nothing appears between the
        // colons.
        EXPECT_EQ(Succeeded(second.get(), b.get()), "two::b");
        EXPECT_EQ(Succeeded(second.get(), a.get()), "two::a");
        EXPECT_EQ(Succeeded(first.get(), b.get()), "one:set:b");
    }
    // After second sets its own p, each processor still sees only its own value.
    ASSERT_EQ(second->addParameter("p", Variant("own"), ""), S_OK);
    EXPECT_EQ(Succeeded(second.get(), b.get()), "two:own:b");
    EXPECT_EQ(Succeeded(first.get(), b.get()), "one:set:b");
    // Dropping first must not disturb the other processors; third, never given p, prints the
    // default.
    first.reset();
    ComPtr<IXSLProcessor> third = processorAnswering("three");
    EXPECT_EQ(Succeeded(third.get(), a.get()), "three::a");
    EXPECT_EQ(Succeeded(second.get(), a.get()), "two:own:a");
}

// A run may start another processor of the same template over the same
// document; each finishes with its own output and both run on afterwards.
TEST_F(ExtensionObjects, AProcessorMayRunInsideAnotherOfTheSameTemplate)
{
    Compilation compilation = Compile(Stylesheet("<xsl:value-of select=\"concat(P:Callback(), name())\"/>"));
    ASSERT_EQ(compilation.result, S_OK) << compilation.error;
    ComPtr<IXSLProcessor> outer, inner;
    ASSERT_EQ(compilation.stylesheetTemplate->createProcessor(outer.put()), S_OK);
    ASSERT_EQ(compilation.stylesheetTemplate->createProcessor(inner.put()), S_OK);
    auto innerObject = MakeObject<CTestObject>();
    innerObject->callback = [] { return Variant("inner:"); };
    ASSERT_EQ(outer->addObject(object.get(), kObjectsURI), S_OK);
    ASSERT_EQ(inner->addObject(innerObject.get(), kObjectsURI), S_OK);
    std::string innerOutput;
    // The outer run's Callback runs inner over /r/b to completion before outer's own run finishes.
    object->callback = [&] {
        innerOutput = Succeeded(inner.get(), Select(document.get(), "/r/b").get());
        return Variant("outer:");
    };
    for (int round = 0; round < 2; ++round) {
        innerOutput.clear();
        // outer prints "outer:" then the name a, while inner, run during that call, prints
        // "inner:b".
        EXPECT_EQ(Succeeded(outer.get(), Select(document.get(), "/r/a").get()), "outer:a");
        EXPECT_EQ(innerOutput, "inner:b");
        // inner stays usable afterwards; on the document node name() is empty, so only "inner:" is
        // written.
        EXPECT_EQ(Succeeded(inner.get(), document.get()), "inner:");
    }
}

TEST_F(ExtensionObjects, AnObjectMayRunAnotherProcessorButNotTheRunningOne)
{
    ComPtr<IXSLProcessor> inner = ProcessorFor(Stylesheet("<xsl:value-of select='name()'/>"));
    ComPtr<IXSLProcessor> outer = processorWith("<xsl:value-of select='P:Callback()'/>");
    HRESULT nestedOnSelf = S_OK;
    std::string nestedError;
    // Inside outer's run the callback first runs inner, then tries outer itself; the nested
    // outcome and description are captured here for the checks below.
    object->callback = [&] {
        std::string innerOutput = Succeeded(inner.get(), Select(document.get(), "/r/b").get());
        VARIANT_BOOL done = VARIANT_TRUE;
        error_info::Clear();
        nestedOnSelf = outer->transform(&done);
        nestedError = error_info::Take();
        return Variant("inner=" + innerOutput);
    };
    EXPECT_EQ(Succeeded(outer.get(), document.get()), "inner=b");
    // Re-entering the running processor fails with "already running", yet the outer run still
    // completes and outer runs again afterwards.
    EXPECT_EQ(nestedOnSelf, E_FAIL);
    EXPECT_NE(nestedError.find("already running"), std::string::npos) << nestedError;
    EXPECT_EQ(Succeeded(outer.get(), document.get()), "inner=b");
}

TEST_F(ExtensionObjects, ScriptReachesTheProcessorByName)
{
    ComPtr<IXSLProcessor> processor =
        processorWith("<xsl:value-of select='concat(P:ContextSize(), $p)'/>", "<xsl:param name='p'/>");
    Variant ignored;
    // InvokeByName goes through IDispatch by name; the uppercase ADDPARAMETER shows that names
    // match without regard to case.
    ASSERT_EQ(InvokeByName(processor.get(), "ADDPARAMETER", DISPATCH_METHOD, {Variant("p"), Variant("!")},
                           &ignored),
              S_OK);
    // input is set as a property put, transform is called as a method and output is read as a
    // property get, as a script would do.
    ASSERT_EQ(InvokeByName(processor.get(), "input", DISPATCH_PROPERTYPUT,
                           {Variant(ComPtr<IDispatch>(document))}, &ignored),
              S_OK);
    Variant done, output;
    ASSERT_EQ(InvokeByName(processor.get(), "transform", DISPATCH_METHOD, {}, &done), S_OK);
    EXPECT_EQ(done.asVariantBool(), VARIANT_TRUE);
    ASSERT_EQ(InvokeByName(processor.get(), "output", DISPATCH_PROPERTYGET, {}, &output), S_OK);
    // ContextSize gives 7 and $p was set to "!" through dispatch, so the output is "7!".
    EXPECT_EQ(output.asString().str(), "7!");
}

}  // namespace
