/*
 * Evaluates XPath 1.0 expressions from a libxml2 node and wraps the selected nodes as DOM
 * interfaces, and parses the prefix list those evaluations register. Select builds a fresh
 * evaluation context for each call, installs the core functions, sends libxml2's errors to a local
 * string, and registers the bindings before evaluating. A HiddenXmlDeclaration is held from just
 * before evaluation until the call returns. A node-set result is sorted into document order, then
 * wrapped. ParseSelectionNamespaces turns the caller's namespace text into the bindings that
 * Select registers.
 */
#include "platform/xml/dom/XmlXPath.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

#include "platform/com/ErrorInfo.h"
#include "platform/text/CharacterClasses.h"
#include "platform/xml/dom/HiddenXmlDeclaration.h"
#include "platform/xml/dom/XPathCoreFunctions.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/dom/XmlText.h"

namespace xml_xpath {

namespace {

using namespace character_class;

// Deleters so the unique_ptrs free the libxml2 context and result on every return path, failures
// included.
struct ContextFree {
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct ObjectFree {
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};

// Keeps only the first message of an evaluation, with trailing white space trimmed, so "Invalid
// expression\n" becomes "Invalid expression"; later errors are ignored.
void CollectFirstError(void* context, xmlErrorPtr error)
{
    auto* message = static_cast<std::string*>(context);
    if (message->empty() && error && error->message) {
        *message = error->message;
        while (!message->empty() && IsXmlWhitespace(message->back())) message->pop_back();
    }
}

// libxml2 places namespace nodes in node sets as xmlNs cast to xmlNodePtr, told apart only by
// their type field, so they need their own wrapper.
ComPtr<IXMLDOMNode> WrapResult(xmlNodePtr node)
{
    if (node->type == XML_NAMESPACE_DECL)
        return xml_bridge::WrapXPathNamespaceNode(reinterpret_cast<xmlNsPtr>(node), false);
    return xml_bridge::WrapNode(node);
}

}  // namespace

// Results are gathered in `parsed` and assigned only at the end, so a false leaves `bindings` as
// it was; empty or all-white-space text gives true with no bindings.
bool ParseSelectionNamespaces(std::string_view text, NamespaceBindings& bindings)
{
    NamespaceBindings parsed;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && IsXmlWhitespace(text[at])) ++at;
        if (at == text.size()) break;
        // substr clamps at the end, so a shorter tail compares unequal and fails.
        if (text.substr(at, 5) != "xmlns") return false;
        at += 5;
        std::string prefix;
        if (at < text.size() && text[at] == ':') {
            // The prefix runs to the next '=', less trailing white space, and must be an NCName:
            // "xmlns:a ='u'" gives "a".
            std::size_t end = text.find('=', at);
            if (end == std::string_view::npos) return false;
            prefix = std::string(text.substr(at + 1, end - at - 1));
            while (!prefix.empty() && IsXmlWhitespace(prefix.back())) prefix.pop_back();
            if (xmlValidateNCName(xml_text::ToXml(prefix), 0) != 0) return false;
            at = end;
        }
        while (at < text.size() && IsXmlWhitespace(text[at])) ++at;
        if (at == text.size() || text[at] != '=') return false;
        ++at;
        while (at < text.size() && IsXmlWhitespace(text[at])) ++at;
        if (at == text.size() || (text[at] != '\'' && text[at] != '"')) return false;
        // The value ends at the next matching quote and is taken verbatim, with no reference
        // decoding.
        std::size_t close = text.find(text[at], at + 1);
        if (close == std::string_view::npos) return false;
        std::string uri(text.substr(at + 1, close - at - 1));
        at = close + 1;
        // A default declaration parses but adds no binding.
        if (!prefix.empty()) parsed.emplace_back(std::move(prefix), std::move(uri));
    }
    bindings = std::move(parsed);
    return true;
}

HRESULT Select(xmlNodePtr context, const std::string& expression, const NamespaceBindings& bindings,
               std::vector<ComPtr<IXMLDOMNode>>& nodes)
{
    std::unique_ptr<xmlXPathContext, ContextFree> evaluation(xmlXPathNewContext(context->doc));
    if (!evaluation) return error_info::Fail(E_OUTOFMEMORY, "Out of memory");
    // Relative paths start from the given node rather than the document.
    evaluation->node = context;
    xpath_core_functions::Install(evaluation.get());
    std::string message;
    evaluation->error = CollectFirstError;
    evaluation->userData = &message;
    for (const auto& [prefix, uri] : bindings)
        xmlXPathRegisterNs(evaluation.get(), xml_text::ToXml(prefix), xml_text::ToXml(uri));

    HiddenXmlDeclaration hidden(context->doc, context);
    std::unique_ptr<xmlXPathObject, ObjectFree> result(
        xmlXPathEvalExpression(xml_text::ToXml(expression), evaluation.get()));
    // A null result means the expression failed to compile or evaluate; without a collected
    // message the text falls back to "invalid expression".
    if (!result) {
        return error_info::Fail(E_FAIL, "The XPath expression '" + expression + "' failed: " +
                                            (message.empty() ? std::string("invalid expression") : message));
    }
    // Numbers, strings and booleans are refused, so "count(*)" fails here.
    if (result->type != XPATH_NODESET)
        return error_info::Fail(E_FAIL, "The XPath expression '" + expression + "' does not select nodes");
    // Cleared only once the result is known to be a node set, so on failure the caller's vector
    // keeps its contents.
    nodes.clear();
    // A null node set is an empty selection: success with no nodes.
    if (!result->nodesetval) return S_OK;
    xmlXPathNodeSetSort(result->nodesetval);
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        // Nodes that wrap to null are dropped, so `nodes` can be shorter than nodeNr.
        if (auto wrapped = WrapResult(result->nodesetval->nodeTab[i])) nodes.push_back(std::move(wrapped));
    }
    return S_OK;
}

}  // namespace xml_xpath
