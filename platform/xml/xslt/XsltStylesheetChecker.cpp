/*
 * Walks every element of a stylesheet in document order and reports, as a readable message, the
 * first XSLT instruction that breaks the rules. FirstProblem drives the walk, ProblemInInstruction
 * picks the attributes, ProblemInExpression hands each one to the scanner, and ProblemWithName
 * judges each name it finds. At every level the first non-empty message ends the search.
 */
#include "platform/xml/xslt/XsltStylesheetChecker.h"

#include <libxslt/xsltInternals.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "platform/xml/xslt/XsltExpressionScanner.h"

namespace {

// Matched exactly, and only for unprefixed names; a prefixed name is judged by its namespace
// declaration alone.
constexpr std::array<std::string_view, 35> kAllowedFunctions{
    // XPath 1.0
    "last", "position", "count", "id", "local-name", "namespace-uri", "name", "string", "concat",
    "starts-with", "contains", "substring-before", "substring-after", "substring", "string-length",
    "normalize-space", "translate", "boolean", "not", "true", "false", "lang", "number", "sum", "floor",
    "ceiling", "round",
    // XSLT 1.0, without document()
    "current", "key", "format-number", "generate-id", "system-property", "element-available",
    "function-available", "unparsed-entity-uri"};

constexpr std::array<const char*, 6> kExpressionAttributes{"select", "test", "match", "use", "count", "from"};

bool IsXsltElement(xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE && node->ns && xmlStrEqual(node->ns->href, XSLT_NAMESPACE);
}

std::string ProblemWithName(const XsltExpressionScanner::Name& name, xmlNodePtr instruction,
                            std::string_view expression)
{
    std::string where = " in expression \"" + std::string(expression) + "\"";
    if (!name.prefix.empty()) {
        // The prefix is searched from the instruction outwards, so a declaration on it or on any
        // ancestor counts.
        if (xmlSearchNs(instruction->doc, instruction, reinterpret_cast<const xmlChar*>(name.prefix.c_str())))
            return {};
        return "Undeclared namespace prefix '" + name.prefix + "'" + where;
    }
    // Checked before the list so that document() gets its own message; it is not in the list
    // either.
    if (name.localName == "document")
        return "The function document() is not allowed (stylesheets may not load documents)" + where;
    if (std::find(kAllowedFunctions.begin(), kAllowedFunctions.end(), name.localName) !=
        kAllowedFunctions.end())
        return {};
    return "Unknown function '" + name.localName + "()'" + where;
}

std::string ProblemInExpression(xmlNodePtr instruction, std::string_view expression)
{
    for (const XsltExpressionScanner::Name& name : XsltExpressionScanner::Scan(expression)) {
        std::string problem = ProblemWithName(name, instruction, expression);
        if (!problem.empty()) return problem;
    }
    return {};
}

std::string ProblemInInstruction(xmlNodePtr instruction)
{
    if (xmlStrEqual(instruction->name, BAD_CAST "strip-space"))
        return "xsl:strip-space is not supported (it would delete text of the input document)";
    for (const char* attributeName : kExpressionAttributes) {
        // Only attributes without a namespace are read; the value is released with xmlFree when it
        // leaves scope.
        std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlGetNoNsProp(instruction, BAD_CAST attributeName),
                                                          xmlFree);
        if (!value) continue;
        std::string problem = ProblemInExpression(instruction, reinterpret_cast<const char*>(value.get()));
        if (!problem.empty()) return problem;
    }
    return {};
}

// The next element after `node` in document order, staying within `root`.
xmlNodePtr NextElement(xmlNodePtr node, xmlNodePtr root)
{
    // Descends first; a node without element children climbs until a node below root has a next
    // element sibling. Example: for the last leaf under root's last child, the climb reaches root
    // and yields null, ending the walk.
    xmlNodePtr next = xmlFirstElementChild(node);
    while (!next && node && node != root) {
        next = xmlNextElementSibling(node);
        node = node->parent;
    }
    return next;
}

}  // namespace

std::string XsltStylesheetChecker::FirstProblem(xmlDocPtr stylesheet)
{
    xmlNodePtr root = xmlDocGetRootElement(stylesheet);
    for (xmlNodePtr node = root; node; node = NextElement(node, root)) {
        if (!IsXsltElement(node)) continue;
        std::string problem = ProblemInInstruction(node);
        if (!problem.empty()) return problem;
    }
    return {};
}
