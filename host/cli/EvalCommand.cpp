/*
 * Runs `vqforms eval`. Declare binds the options, either directly into EvalOptions or as raw text
 * into EvalArguments. After parsing, Check converts and range-checks the raw text. Evaluate then
 * loads the engine, the document and the context node, compiles the expression (or an analyzer
 * with --analyze), evaluates it and prints the result. Command-line problems throw UsageError
 * (exit 2) and engine failures throw Failure (exit 1); command_line::Run turns both into the error
 * line and exit code.
 */
#include "host/cli/EvalCommand.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

#include "engine/expr/IVQXPathEvaluator.h"
#include "host/cli/CommandLine.h"
#include "host/cli/CommandLineNSResolver.h"
#include "host/cli/CommandLineTools.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/CEnumUnknown.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/NumberText.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

namespace {

using command_line::AddList;
using command_line::AddOption;
using command_line::Failure;
using command_line::ParseWholeNumber;
using command_line::UsageError;
using command_line_tools::LoadDocument;
using command_line_tools::OneLine;
using command_line_tools::PathOf;

// The checked settings one evaluation runs with. The defaults evaluate against the document at
// position 1 of a context of size 1 and accept any result type.
struct EvalOptions {
    std::string expression;
    std::string file;
    VQXPathResultType type = ANY_TYPE;
    std::string context;
    long position = 1;  // 1-based, as position() returns it
    long size = 1;
    CommandLineNSResolver::Declarations namespaces;
    bool analyze = false;
};

// The option texts as given, checked and converted after parsing.
struct EvalArguments {
    // An empty text means the option was not given, so the default in EvalOptions stands.
    std::string type;
    std::string position;
    std::string size;
    std::vector<std::string> namespaces;
};

// Matching is exact: "Number" or "num" gives nullopt, which Check turns into a usage error.
std::optional<VQXPathResultType> ParseType(const std::string& name)
{
    if (name == "any") return ANY_TYPE;
    if (name == "number") return NUMBER_TYPE;
    if (name == "string") return STRING_TYPE;
    if (name == "boolean") return BOOLEAN_TYPE;
    return std::nullopt;
}

// The engine counts the context in a 32-bit integer: a larger size would
// come back from last() as a negative number.
constexpr std::int64_t kMaxContextSize = std::numeric_limits<std::int32_t>::max();

// EXPR and FILE are both required positionals. Type, position, size and namespaces arrive as text
// so that Check can convert them and report its own messages.
void Declare(CLI::App& app, EvalOptions& options, EvalArguments& given)
{
    app.add_option("EXPR", options.expression, "The expression (after --, when it begins with \"-\")")
        ->required();
    app.add_option("FILE", options.file, "The XML document to evaluate it against")->required();
    AddOption(app, "--type", given.type, "any|number|string|boolean", "The result type asked for (any)");
    AddOption(app, "--context", options.context, "XPATH", "The context node (the document's root)");
    AddOption(app, "--position", given.position, "N", "The context position, from 1 (1)");
    AddOption(app, "--size", given.size, "N", "The context size (1)");
    AddList(app, "--ns", given.namespaces, "PREFIX=URI", "A namespace prefix the expression may use");
    app.add_flag("--analyze", options.analyze, "Also print the dependency sets");
    app.footer(EvalCommand::Usage());
}

void Check(EvalOptions& options, const EvalArguments& given)
{
    if (!given.type.empty()) {
        auto type = ParseType(given.type);
        if (!type) throw UsageError("--type is one of any, number, string, boolean");
        options.type = *type;
    }
    // Size is parsed before position because position's upper bound is the size. "--size 3
    // --position 4" is refused, and "--position 2" alone is refused too, since size stays 1.
    if (!given.size.empty())
        options.size = static_cast<long>(ParseWholeNumber("--size", given.size, 1, kMaxContextSize));
    if (!given.position.empty())
        options.position = static_cast<long>(ParseWholeNumber("--position", given.position, 1, options.size));
    for (const std::string& declaration : given.namespaces) {
        auto equals = declaration.find('=');
        // Only the first "=" splits and the prefix must not be empty: "a=x=y" declares prefix "a"
        // with URI "x=y", while "=x" is refused. The URI may be empty.
        if (equals == std::string::npos || equals == 0) throw UsageError("--ns takes PREFIX=URI");
        options.namespaces.emplace_back(declaration.substr(0, equals), declaration.substr(equals + 1));
    }
}

// A FILE that cannot be read or parsed counts as a command line that cannot be run, so the exit
// code is 2.
ComPtr<IXMLDOMDocument> LoadDocument(const EvalOptions& options)
{
    std::string failure;
    ComPtr<IXMLDOMDocument> document = LoadDocument(options.file, options.namespaces, true, failure);
    if (!document) throw UsageError(failure);
    return document;
}
ComPtr<IUnknown> ContextNode(const EvalOptions& options, IXMLDOMDocument* document)
{
    // With no --context, the document object itself is the context.
    if (options.context.empty()) return IdentityOf(document);
    ComPtr<IXMLDOMNode> node;
    // Any result but S_OK counts as no node, including a path that matches nothing. The engine's
    // reason is added only when it left one.
    if (document->selectSingleNode(BStr(options.context), node.put()) != S_OK) {
        std::string reason = error_info::Take();
        throw UsageError("--context " + options.context + " selects no node" +
                         (reason.empty() ? "" : ": " + reason));
    }
    return IdentityOf(node);
}

// One line for a node: where it is, then its string value. A namespace node
// is told by its prefix.
std::string DescribeNode(IUnknown* node)
{
    BStr text;
    BStr name;
    // An object that is not a DOM node keeps an empty name and text, so it is described by PathOf
    // alone with an empty value.
    if (auto domNode = ComPtr<IUnknown>(node).query<IXMLDOMNode>()) {
        domNode->get_text(&text);
        domNode->get_nodeName(&name);
    }
    // Nodes from the namespace axis carry the attribute names "xmlns" or "xmlns:p". "xmlns:svg"
    // prints as "namespace::svg", and the default namespace prints as "namespace::" followed
    // directly by the tab.
    if (name.str() == "xmlns" || name.str().starts_with("xmlns:")) {
        std::string prefix = name.str() == "xmlns" ? "" : name.str().substr(6);
        return "namespace::" + prefix + "\t" + text.str();
    }
    return PathOf(node) + "\t" + text.str();
}
void PrintNodeList(IDispatch* nodes, std::ostream& out)
{
    // A dispatch result that is not a node list prints only "0 nodes".
    auto list = ComPtr<IDispatch>(nodes).query<IXMLDOMNodeList>();
    long length = 0;
    if (list) list->get_length(&length);
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> node;
        list->get_item(index, node.put());
        out << DescribeNode(node.get()) << "\n";
    }
    // The count line is singular only for exactly one node: "1 node", "0 nodes", "3 nodes".
    out << length << (length == 1 ? " node" : " nodes") << "\n";
}

void PrintResult(const Variant& result, std::ostream& out)
{
    switch (result.type()) {
        case VT_R8:
            // Numbers are printed through number_text::FormatNumber rather than the stream's own
            // double formatting.
            out << number_text::FormatNumber(result.asDouble()) << "\n";
            break;
        case VT_BOOL:
            out << (result.asBool() ? "true" : "false") << "\n";
            break;
        case VT_BSTR:
            out << result.asString().str() << "\n";
            break;
        case VT_DISPATCH:
            PrintNodeList(result.asDispatch(), out);
            break;
        // Any other variant type is printed as its conversion to a string.
        default: {
            Variant text;
            result.changeType(VT_BSTR, text);
            out << text.asString().str() << "\n";
        }
    }
}

void PrintSet(const char* name, IEnumUnknown* nodes, std::ostream& out)
{
    out << name << ":\n";
    // Every node the enumerator yields is printed, indented by two spaces under the set's name.
    for (const ComPtr<IUnknown>& node : ReadAll(nodes)) out << "  " << DescribeNode(node.get()) << "\n";
}

void PrintAnalysis(IVQXPathAnalyzer* analyzer, std::ostream& out)
{
    // The three sets are read and printed in the fixed order predicates, exprsteps, all.
    ComPtr<IEnumUnknown> predicates, exprsteps, all;
    analyzer->get_predicates(predicates.put());
    analyzer->get_exprsteps(exprsteps.put());
    analyzer->get_all(all.put());
    PrintSet("predicates", predicates.get(), out);
    PrintSet("exprsteps", exprsteps.get(), out);
    PrintSet("all", all.get(), out);
}

ComPtr<IVQXPathEvaluator> CreateEvaluator()
{
    // The engine library must be loaded before its evaluator class can be created. Failing here is
    // exit 1, not a usage error.
    if (!component_loader::Load("libformcore.so")) throw Failure(error_info::Take());
    ComPtr<IVQXPathEvaluator> evaluator;
    if (FAILED(CreateInstance(kVQXPathEvaluatorProgId, evaluator)))
        throw Failure("no expression evaluator: " + error_info::Take());
    return evaluator;
}

// The engine's reason names the expression itself; only when it gives none
// does the message name it here.
std::string Reason(const std::string& expression)
{
    // The engine's error text is put on one line. When it gives none, the message quotes the
    // expression instead, as in "\"1 div\" failed".
    std::string reason = OneLine(error_info::Take());
    return reason.empty() ? "\"" + expression + "\" failed" : reason;
}

int Evaluate(const EvalOptions& options, std::ostream& out)
{
    ComPtr<IVQXPathEvaluator> evaluator = CreateEvaluator();
    ComPtr<IXMLDOMDocument> document = LoadDocument(options);
    ComPtr<IUnknown> context = ContextNode(options, document.get());
    auto resolver = MakeObject<CommandLineNSResolver>(options.namespaces);

    ComPtr<IVQXPathAnalyzer> analyzer;
    ComPtr<IVQXPathExpression> expression;
    // With --analyze, an analyzer compiles the expression and evaluates it, and also records the
    // dependency sets; otherwise a plain expression is compiled. Any result other than S_OK,
    // S_FALSE included, counts as a compile failure.
    HRESULT hr = options.analyze ? evaluator->createAnalyzer(BStr(options.expression), resolver.get(),
                                                             options.type, analyzer.put())
                                 : evaluator->createExpression(BStr(options.expression), resolver.get(),
                                                               options.type, expression.put());
    if (hr != S_OK) throw Failure("cannot compile: " + Reason(options.expression));
    Variant result;
    // The engine takes the position from 0.
    const long position = options.position - 1;
    hr = options.analyze ? analyzer->analyze(context.get(), position, options.size, &result)
                         : expression->evaluate(context.get(), position, options.size, &result);
    if (hr != S_OK) throw Failure(Reason(options.expression));
    // The dependency sets are printed before the result, as Usage describes.
    if (options.analyze) PrintAnalysis(analyzer.get(), out);
    PrintResult(result, out);
    // Every failure above throws, so reaching this line means success.
    return 0;
}

}  // namespace

const char* EvalCommand::Usage()
{
    return "Compiles EXPR through the engine and evaluates it against FILE's root (or the\n"
           "node that --context selects), at position N (from 1, as position() gives it)\n"
           "of a context of size N. Prints numbers, strings and booleans on one line, node\n"
           "sets as one line per node (path, tab, string value) then a count; --analyze\n"
           "first prints the dependency sets predicates, exprsteps and all. Exits with 1\n"
           "when the expression fails, 2 for a command line that cannot be run.\n";
}

int EvalCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    EvalOptions options;
    EvalArguments given;
    // options and given are captured by reference. The first lambda binds them to the App, parsing
    // fills them, and the second lambda checks them and evaluates.
    return command_line::Run(
        "eval", "Evaluates an expression against an XML document.", arguments, out, errors,
        [&](CLI::App& app) { Declare(app, options, given); },
        [&] {
            Check(options, given);
            return Evaluate(options, out);
        });
}
