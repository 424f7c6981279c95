/*
 * Loads a test-case XML file through the platform's XML DOM and turns each element child of its
 * test-case root into a TestStep. Each step holds the element's local name, its namespace-free
 * attributes and, for assert-messages, the text of its message children. CheckStep checks each
 * step against kGrammar as it is read, and the first problem ends the read with nullopt and an
 * error naming the step by its number from 1.
 */
#include "host/testrunner/TestScript.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/NumberText.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMElement.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"
#include "platform/xml/dom/IXMLDOMNode.h"
#include "platform/xml/dom/IXMLDOMParseError.h"

namespace {

// The step kinds of the grammar with the attributes each requires.
struct StepGrammar {
    std::string_view kind;
    std::array<std::string_view, 3> required;
};

// Each row holds up to three required attributes, and shorter lists are padded with empty views;
// for example, open fills one slot and leaves two empty, which is why CheckStep skips empty
// entries. More than 28 rows would not compile, and fewer would leave rows with an empty kind,
// which GrammarOf skips.
constexpr std::array<StepGrammar, 28> kGrammar{{
    {"open", {"href"}},
    {"assert-title", {"title"}},
    {"assert-control-present", {"type", "locator"}},
    {"assert-control-not-present", {"type", "locator"}},
    {"assert-control-valid", {"locator"}},
    {"assert-control-invalid", {"locator"}},
    {"assert-control-readonly", {"locator"}},
    {"assert-control-readwrite", {"locator"}},
    {"assert-control-required", {"locator"}},
    {"assert-control-optional", {"locator"}},
    {"assert-selection-options", {"locator", "options"}},
    {"select-option", {"locator", "option"}},
    {"assert-control-value", {"locator", "value"}},
    {"assert-control-value-contains", {"locator", "value"}},
    {"assert-control-value-in-range", {"locator", "start", "end"}},
    {"assert-exception", {"type"}},
    {"assert-message", {"message"}},
    {"assert-message-or-exception", {"message", "exception"}},
    {"assert-messages", {}},
    {"assert-no-messages", {}},
    {"type-input", {"locator", "value"}},
    {"type-secret", {"locator", "value"}},
    {"type-textarea", {"locator", "value"}},
    {"click", {"locator"}},
    {"wait-for-page-to-load", {}},
    {"assert-text-present", {"text"}},
    {"assert-text-not-present", {"text"}},
    {"fail", {"msg"}},
}};

const StepGrammar* GrammarOf(std::string_view kind)
{
    for (const StepGrammar& grammar : kGrammar)
        if (!grammar.kind.empty() && grammar.kind == kind) return &grammar;
    return nullptr;
}

std::string Text(const BStr& text)
{
    return text.str();
}

std::string LocalName(IXMLDOMNode* node)
{
    BStr name;
    // baseName drops any prefix, so a prefixed element and a default-namespace element with the
    // same local name read alike; the namespace is checked separately.
    node->get_baseName(&name);
    return Text(name);
}

std::string NamespaceOf(IXMLDOMNode* node)
{
    BStr uri;
    node->get_namespaceURI(&uri);
    return Text(uri);
}

// The element children of node, in order.
std::vector<ComPtr<IXMLDOMNode>> ChildElements(IXMLDOMNode* node)
{
    std::vector<ComPtr<IXMLDOMNode>> elements;
    ComPtr<IXMLDOMNode> child;
    node->get_firstChild(child.put());
    // Only element nodes are kept, so whitespace text, comments and processing instructions
    // between steps neither become steps nor shift step numbers.
    while (child) {
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        if (type == NODE_ELEMENT) elements.push_back(child);
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.put());
        child = next;
    }
    return elements;
}

// The attributes of element without a namespace, in order.
std::vector<std::pair<std::string, std::string>> AttributesOf(IXMLDOMNode* element)
{
    std::vector<std::pair<std::string, std::string>> attributes;
    ComPtr<IXMLDOMNamedNodeMap> map;
    // A node without an attribute map yields no attributes rather than an error. Items that cannot
    // be fetched are skipped, and so are attributes in any namespace.
    if (FAILED(element->get_attributes(map.put())) || !map) return attributes;
    long length = 0;
    map->get_length(&length);
    for (long i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> attribute;
        if (FAILED(map->get_item(i, attribute.put())) || !attribute) continue;
        if (!NamespaceOf(attribute.get()).empty()) continue;
        BStr value;
        attribute->get_text(&value);
        attributes.emplace_back(LocalName(attribute.get()), Text(value));
    }
    return attributes;
}

std::string ParseFailure(IXMLDOMDocument* document)
{
    ComPtr<IXMLDOMParseError> parseError;
    BStr reason;
    long line = 0;
    if (SUCCEEDED(document->get_parseError(parseError.put())) && parseError) {
        parseError->get_reason(&reason);
        parseError->get_line(&line);
    }
    // Trailing newlines and spaces are trimmed from the parser's reason; when nothing remains, the
    // pending error text is used instead.
    std::string text = reason.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) text = error_info::Take();
    error_info::Take();
    return "not well-formed XML" + (line > 0 ? " (line " + std::to_string(line) + ")" : std::string()) +
           (text.empty() ? std::string() : ": " + text);
}

// Checks a step against the grammar; "" when it is a step the runner can do.
std::string CheckStep(const TestStep& step)
{
    const StepGrammar* grammar = GrammarOf(step.kind);
    // A message element is valid only inside assert-messages, whose children ReadTestScript
    // gathers into messages. At top level it gets its own error rather than "unknown step".
    if (step.kind == "message") return "<message> outside <assert-messages>";
    if (!grammar) return "unknown step <" + step.kind + ">";
    // Only the first missing attribute is reported. Presence alone counts here, so an empty value
    // passes.
    for (std::string_view required : grammar->required)
        if (!required.empty() && !step.hasAttribute(std::string(required)))
            return "<" + step.kind + "> needs the attribute " + std::string(required);
    // The loop does work only for assert-control-value-in-range and breaks at once otherwise; it
    // checks start and then end, each of which must parse as a decimal.
    for (const char* number : {"start", "end"}) {
        if (step.kind != "assert-control-value-in-range") break;
        if (!number_text::ParseDecimal(step.attribute(number)))
            return "<" + step.kind + "> " + number + "=\"" + step.attribute(number) + "\" is not a number";
    }
    if (step.kind == "assert-messages" && step.messages.empty())
        return "<assert-messages> lists no <message>";
    return {};
}

}  // namespace

std::string TestStep::attribute(const std::string& name) const
{
    // The first match wins. An absent attribute and an empty one both give "", which hasAttribute
    // tells apart.
    for (const auto& [attributeName, value] : attributes)
        if (attributeName == name) return value;
    return {};
}

bool TestStep::hasAttribute(const std::string& name) const
{
    for (const auto& attribute : attributes)
        if (attribute.first == name) return true;
    return false;
}

std::string TestStep::describe() const
{
    std::string text = kind;
    // For example, a click step with locator b gives `click locator="b"`, and any messages follow
    // in square brackets.
    for (const auto& [name, value] : attributes) text += " " + name + "=\"" + value + "\"";
    for (const std::string& message : messages) text += " [" + message + "]";
    return text;
}

const TestStep* TestScript::placeholder() const
{
    for (const TestStep& step : steps)
        if (step.kind == "fail") return &step;
    return nullptr;
}

std::optional<TestScript> ReadTestScript(const std::string& file, std::string& error)
{
    std::error_code fileError;
    // This is checked first so that a missing path or a folder reports "no such file" rather than
    // a parser error.
    if (!std::filesystem::is_regular_file(file, fileError)) {
        error = "no such file";
        return std::nullopt;
    }
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(CreateInstance("Msxml2.DOMDocument.4.0", document))) {
        error = "no XML document class: " + error_info::Take();
        return std::nullopt;
    }
    // The load is synchronous, so loaded is final when load returns. External resolution and
    // validation are off, so the reader fetches nothing the document names.
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->load(Variant(std::filesystem::absolute(file).string()), &loaded);
    if (!loaded) {
        error = ParseFailure(document.get());
        return std::nullopt;
    }
    ComPtr<IXMLDOMElement> root;
    document->get_documentElement(root.put());
    ComPtr<IXMLDOMNode> rootNode = root.query<IXMLDOMNode>();
    // The root is matched by local name plus namespace URI, so the document may bind the grammar's
    // namespace to any prefix or to none.
    if (!rootNode || LocalName(rootNode.get()) != "test-case" ||
        NamespaceOf(rootNode.get()) != kTestRunnerNamespace) {
        error = std::string("not a test case (the document element must be test-case in ") +
                kTestRunnerNamespace + ")";
        return std::nullopt;
    }
    TestScript script;
    for (const ComPtr<IXMLDOMNode>& element : ChildElements(rootNode.get())) {
        TestStep step;
        step.kind = LocalName(element.get());
        // The number is taken before the step is appended, so it counts from 1. Because any error
        // returns at once, it equals the element's position among the root's element children.
        const std::size_t number = script.steps.size() + 1;
        if (NamespaceOf(element.get()) != kTestRunnerNamespace) {
            error =
                "step " + std::to_string(number) + ": <" + step.kind + "> is not of the test-case grammar";
            return std::nullopt;
        }
        step.attributes = AttributesOf(element.get());
        if (step.kind == "assert-messages") {
            for (const ComPtr<IXMLDOMNode>& message : ChildElements(element.get())) {
                if (LocalName(message.get()) != "message" ||
                    NamespaceOf(message.get()) != kTestRunnerNamespace) {
                    error = "step " + std::to_string(number) + ": <assert-messages> holds <" +
                            LocalName(message.get()) + ">, not <message>";
                    return std::nullopt;
                }
                BStr text;
                message->get_text(&text);
                step.messages.push_back(text.str());
            }
        }
        // CheckStep must run after the messages are gathered, since it rejects an assert-messages
        // that lists none.
        if (const std::string problem = CheckStep(step); !problem.empty()) {
            error = "step " + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
        script.steps.push_back(std::move(step));
    }
    // A root with no element children is refused, so a returned script always has at least one
    // step.
    if (script.steps.empty()) {
        error = "the test case has no steps";
        return std::nullopt;
    }
    return script;
}
