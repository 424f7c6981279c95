#include "host/cli/EvalCommand.h"

#include <optional>
#include <ostream>

#include "engine/expr/IVQXPathEvaluator.h"
#include "host/cli/CommandLineNSResolver.h"
#include "host/cli/CommandLineTools.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/NumberText.h"
#include "platform/xml/IXMLDOMDocument.h"

namespace {

using command_line_tools::LoadDocument;
using command_line_tools::OneLine;
using command_line_tools::PathOf;

struct EvalOptions {
    std::string expression;
    std::string file;
    VQXPathResultType type = ANY_TYPE;
    std::string context;
    long position = 0;
    long size = 1;
    CommandLineNSResolver::Declarations namespaces;
    bool analyze = false;
};

// Thrown for a command line that cannot be run; the text says why.
struct UsageError {
    std::string message;
};

std::optional<VQXPathResultType> ParseType(const std::string& name)
{
    if (name == "any") return ANY_TYPE;
    if (name == "number") return NUMBER_TYPE;
    if (name == "string") return STRING_TYPE;
    if (name == "boolean") return BOOLEAN_TYPE;
    return std::nullopt;
}

long ParseCount(const std::string& option, const std::string& text)
{
    auto number = number_text::ParseDecimal(text);
    if (!number || *number != static_cast<long>(*number) || *number < 0)
        throw UsageError{option + " needs a whole number, not \"" + text + "\""};
    return static_cast<long>(*number);
}

EvalOptions ParseOptions(const std::vector<std::string>& arguments)
{
    EvalOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError{argument + " needs a value"};
            return arguments[++i];
        };
        if (argument == "--type") {
            auto type = ParseType(value());
            if (!type) throw UsageError{"--type is one of any, number, string, boolean"};
            options.type = *type;
        } else if (argument == "--context") {
            options.context = value();
        } else if (argument == "--position") {
            options.position = ParseCount(argument, value());
        } else if (argument == "--size") {
            options.size = ParseCount(argument, value());
        } else if (argument == "--ns") {
            const std::string& declaration = value();
            auto equals = declaration.find('=');
            if (equals == std::string::npos || equals == 0) throw UsageError{"--ns takes PREFIX=URI"};
            options.namespaces.emplace_back(declaration.substr(0, equals), declaration.substr(equals + 1));
        } else if (argument == "--analyze") {
            options.analyze = true;
        } else if (argument.starts_with("--")) {
            throw UsageError{"unknown option " + argument};
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2) throw UsageError{"eval takes an expression and a file"};
    options.expression = positional[0];
    options.file = positional[1];
    return options;
}

ComPtr<IXMLDOMDocument> LoadDocument(const EvalOptions& options)
{
    std::string failure;
    ComPtr<IXMLDOMDocument> document = LoadDocument(options.file, options.namespaces, true, failure);
    if (!document) throw UsageError{failure};
    return document;
}
ComPtr<IUnknown> ContextNode(const EvalOptions& options, IXMLDOMDocument* document)
{
    if (options.context.empty()) return IdentityOf(document);
    ComPtr<IXMLDOMNode> node;
    if (document->selectSingleNode(BStr(options.context), node.put()) != S_OK) {
        std::string reason = error_info::Take();
        throw UsageError{"--context " + options.context + " selects no node" + (reason.empty() ? "" : ": " + reason)};
    }
    return IdentityOf(node);
}

// One line for a node: where it is, then its string value. A namespace node
// is told by its prefix.
std::string DescribeNode(IUnknown* node)
{
    BStr text;
    BStr name;
    if (auto domNode = ComPtr<IUnknown>(node).query<IXMLDOMNode>()) {
        domNode->get_text(&text);
        domNode->get_nodeName(&name);
    }
    if (name.str() == "xmlns" || name.str().starts_with("xmlns:")) {
        std::string prefix = name.str() == "xmlns" ? "" : name.str().substr(6);
        return "namespace::" + prefix + "\t" + text.str();
    }
    return PathOf(node) + "\t" + text.str();
}
void PrintNodeList(IDispatch* nodes, std::ostream& out)
{
    auto list = ComPtr<IDispatch>(nodes).query<IXMLDOMNodeList>();
    long length = 0;
    if (list) list->get_length(&length);
    for (long index = 0; index < length; ++index) {
        ComPtr<IXMLDOMNode> node;
        list->get_item(index, node.put());
        out << DescribeNode(node.get()) << "\n";
    }
    out << length << (length == 1 ? " node" : " nodes") << "\n";
}

void PrintResult(const Variant& result, std::ostream& out)
{
    switch (result.type()) {
    case VT_R8: out << number_text::FormatNumber(result.asDouble()) << "\n"; break;
    case VT_BOOL: out << (result.asBool() ? "true" : "false") << "\n"; break;
    case VT_BSTR: out << result.asString().str() << "\n"; break;
    case VT_DISPATCH: PrintNodeList(result.asDispatch(), out); break;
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
    IUnknown* node = nullptr;
    while (nodes->Next(1, &node, nullptr) == S_OK) {
        out << "  " << DescribeNode(node) << "\n";
        node->Release();
    }
}

void PrintAnalysis(IVQXPathAnalyzer* analyzer, std::ostream& out)
{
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
    if (!component_loader::Load("libformcore.so")) throw UsageError{error_info::Take()};
    ComPtr<IVQXPathEvaluator> evaluator;
    if (FAILED(CreateInstance(kVQXPathEvaluatorProgId, evaluator)))
        throw UsageError{"no expression evaluator: " + error_info::Take()};
    return evaluator;
}

// The engine's reason names the expression itself; only when it gives none
// does the message name it here.
std::string Reason(const std::string& expression)
{
    std::string reason = OneLine(error_info::Take());
    return reason.empty() ? "\"" + expression + "\" failed" : reason;
}

int Evaluate(const EvalOptions& options, std::ostream& out, std::ostream& errors)
{
    ComPtr<IVQXPathEvaluator> evaluator = CreateEvaluator();
    ComPtr<IXMLDOMDocument> document = LoadDocument(options);
    ComPtr<IUnknown> context = ContextNode(options, document.get());
    auto resolver = MakeObject<CommandLineNSResolver>(options.namespaces);

    ComPtr<IVQXPathAnalyzer> analyzer;
    ComPtr<IVQXPathExpression> expression;
    HRESULT hr = options.analyze
                     ? evaluator->createAnalyzer(BStr(options.expression), resolver.get(), options.type, analyzer.put())
                     : evaluator->createExpression(BStr(options.expression), resolver.get(), options.type,
                                                   expression.put());
    if (hr != S_OK) {
        errors << "vqforms eval: cannot compile: " << Reason(options.expression) << "\n";
        return 1;
    }
    Variant result;
    hr = options.analyze ? analyzer->analyze(context.get(), options.position, options.size, &result)
                         : expression->evaluate(context.get(), options.position, options.size, &result);
    if (hr != S_OK) {
        errors << "vqforms eval: " << Reason(options.expression) << "\n";
        return 1;
    }
    if (options.analyze) PrintAnalysis(analyzer.get(), out);
    PrintResult(result, out);
    return 0;
}

}  // namespace

const char* EvalCommand::Usage()
{
    return "vqforms eval EXPR FILE [--type any|number|string|boolean] [--context XPATH]\n"
           "             [--position N --size N] [--ns PREFIX=URI]... [--analyze]\n"
           "  Compiles EXPR through the engine and evaluates it against FILE's root (or the\n"
           "  node that --context selects), at position N (from 0) of a context of size N.\n"
           "  Prints numbers, strings and booleans on one line, node sets as one line per\n"
           "  node (path, tab, string value) then a count; --analyze first prints the\n"
           "  dependency sets predicates, exprsteps and all.\n";
}

int EvalCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    try {
        return Evaluate(ParseOptions(arguments), out, errors);
    } catch (const UsageError& error) {
        errors << "vqforms eval: " << OneLine(error.message) << "\n";
        return 2;
    }
}
