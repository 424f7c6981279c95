/*
 * Runs `vqforms mdg`: it attaches datatypes and model item properties from the command line to a
 * dependency graph over an instance, computes the graph, applies --set changes and prints the
 * requested dumps. The PATH= options and --ns are read back by Check in command-line order into
 * MdgOptions. MdgRun::run then takes fixed steps over shared members: graph, document, resolver,
 * schemas, types, properties, rebuild, recalculate, sets, dumps. Command-line problems throw
 * UsageError (exit 2) and graph failures throw Failure (exit 1). Failed calculations, refused sets
 * and a failed prune only print a line and leave exit code 1.
 */
#include "host/cli/MdgCommand.h"

#include <libxml/tree.h>

#include <algorithm>
#include <ostream>
#include <unordered_map>

#include "engine/model/IMDGraph.h"
#include "host/cli/CommandLine.h"
#include "host/cli/CommandLineNSResolver.h"
#include "host/cli/CommandLineTools.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"
#include "platform/xml/dom/XmlNodeBridge.h"

namespace {

using command_line::AddList;
using command_line::Failure;
using command_line::UsageError;
using command_line_tools::OneLine;
using command_line_tools::PathOf;

// Used by ResolveQName for the prefixes xs and xsd when --ns does not declare them.
constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
// Used by ResolveQName for the prefixes xf and xforms when --ns does not declare them.
constexpr const char* kXFormsNamespace = "http://www.w3.org/2002/xforms";

// The model item properties in the order of the graph's insert methods.
const std::vector<std::string> kMipOptions{"--calculate", "--readonly", "--constraint", "--required",
                                           "--relevant"};

// One PATH=TEXT value split at its "=". For --ns, path holds the prefix and text holds the URI.
struct Assignment {
    std::string path;
    std::string text;
};

// kind selects both the graph's insert method in insertMips and the result type: index 0
// (--calculate) is compiled for a string, every other property for a boolean.
struct Mip {
    std::size_t kind;  // index into kMipOptions
    Assignment assignment;
};

// Filled by Check. mips, types, sets and namespaces keep the order the command line gave them.
struct MdgOptions {
    std::string file;
    std::vector<Mip> mips;
    std::vector<Assignment> types;
    std::vector<std::string> schemas;
    std::vector<Assignment> sets;
    std::vector<std::string> dumps;
    CommandLineNSResolver::Declarations namespaces;
};

// PATH=TEXT, split at the first "=" that stands outside brackets and quotes
// and is no part of "!=", "<=" or ">=", so that paths may hold predicates.
Assignment SplitAssignment(const std::string& option, const std::string& text)
{
    // depth counts open brackets and parentheses. "a[@x=1]/b=2" skips the "=" at depth 1 and
    // splits into "a[@x=1]/b" and "2". "a!=b=c" skips "!=" and splits into "a!=b" and "c".
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            // Inside quotes, only the matching quote ends the quoting, so "a[.='x=y']=1" splits
            // only at the last "=".
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[' || c == '(') {
            ++depth;
        } else if (c == ']' || c == ')') {
            --depth;
        } else if (c == '=' && depth == 0 && i > 0 &&
                   std::string("!<>").find(text[i - 1]) == std::string::npos) {
            return {text.substr(0, i), text.substr(i + 1)};
        }
    }
    // No "=" qualified, so the message names the form the option takes.
    throw UsageError(option + " takes PATH=" +
                     (option == "--type"  ? "QNAME"
                      : option == "--set" ? "VALUE"
                                          : "EXPR"));
}

void Declare(CLI::App& app, MdgOptions& options, std::vector<std::string>& values)
{
    // Every PATH= option and --ns fill one shared `values` vector. Check tells them apart through
    // ValuesInOrder, which keeps their relative order. --schema and --dump keep vectors of their
    // own.
    app.add_option("INSTANCE", options.file, "The instance document")->required()->type_name("INSTANCE.xml");
    for (const std::string& mip : kMipOptions)
        AddList(app, mip, values, "PATH=EXPR", "Puts the property on each node PATH selects");
    AddList(app, "--type", values, "PATH=QNAME", "Gives each node PATH selects a datatype");
    AddList(app, "--schema", options.schemas, "XSD", "Loads the datatypes of a schema");
    AddList(app, "--set", values, "PATH=VALUE", "Writes a value once the graph is computed");
    AddList(app, "--ns", values, "PREFIX=URI", "A namespace prefix the paths and expressions may use");
    AddList(app, "--dump", options.dumps, "instance|states|dot|pruned", "What to print at the end");
    app.footer(MdgCommand::Usage());
}

// The properties and changes in the order the command line gave them.
void Check(const CLI::App& app, MdgOptions& options)
{
    // Each value arrives with the option that gave it, in command-line order. Two --set values are
    // therefore written in the order typed, and a --calculate before a --relevant is inserted
    // first. --schema and --dump values match no branch here.
    for (const auto& [option, value] : command_line::ValuesInOrder(app)) {
        const std::string name = option->get_name();
        auto mip = std::find(kMipOptions.begin(), kMipOptions.end(), name);
        if (mip != kMipOptions.end()) {
            options.mips.push_back(
                {static_cast<std::size_t>(mip - kMipOptions.begin()), SplitAssignment(name, value)});
        } else if (name == "--type") {
            options.types.push_back(SplitAssignment(name, value));
        } else if (name == "--set") {
            options.sets.push_back(SplitAssignment(name, value));
        } else if (name == "--ns") {
            Assignment declaration = SplitAssignment(name, value);
            options.namespaces.emplace_back(declaration.path, declaration.text);
        }
    }
    // Unknown --dump names stop the command before the graph is built or anything is printed.
    for (const std::string& what : options.dumps) {
        if (what != "instance" && what != "states" && what != "dot" && what != "pruned")
            throw UsageError("--dump is one of instance, states, dot, pruned");
    }
}

ComPtr<IXMLDOMDocument> LoadDocument(const std::string& file,
                                     const CommandLineNSResolver::Declarations& namespaces)
{
    std::string failure;
    // false drops whitespace-only text nodes from the instance and the schemas, unlike eval.
    ComPtr<IXMLDOMDocument> document = command_line_tools::LoadDocument(file, namespaces, false, failure);
    if (!document) throw UsageError(failure);
    return document;
}
std::vector<ComPtr<IXMLDOMNode>> SelectNodes(IXMLDOMDocument* document, const std::string& path)
{
    ComPtr<IXMLDOMNodeList> list;
    // Any result but S_OK means PATH does not compile as a path, which is a usage error.
    if (document->selectNodes(BStr(path), list.put()) != S_OK)
        throw UsageError("\"" + path + "\" is not a path: " + OneLine(error_info::Take()));
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    ComPtr<IXMLDOMNode> node;
    while (list->nextNode(node.put()) == S_OK && node) nodes.push_back(node);
    return nodes;
}

// The state of one run. options_ and the streams are references, so a MdgRun must not outlive the
// objects it was given. exitCode_ rises to 1 on failures that do not stop the run.
class MdgRun {
public:
    MdgRun(const MdgOptions& options, std::ostream& out, std::ostream& errors)
        : options_(options), out_(out), errors_(errors)
    {
    }

    int run();

private:
    void createGraph();
    void loadSchemas();
    void attachTypes();
    void insertMips();
    void rebuild();
    void recalculate();
    void applySets();
    void dump(const std::string& what);
    void dumpStates();
    void dumpPruned();
    std::string statesOf(IXMLDOMNode* node);

    const MdgOptions& options_;
    std::ostream& out_;
    std::ostream& errors_;
    ComPtr<IMDGraph> graph_;
    ComPtr<IXFormsSchemaCache> schemas_;
    ComPtr<IXMLDOMDocument> document_;
    ComPtr<CommandLineNSResolver> resolver_;
    int exitCode_ = 0;
};

void MdgRun::createGraph()
{
    if (!component_loader::Load("libformcore.so")) throw Failure(error_info::Take());
    if (FAILED(CreateInstance(kMDGraphProgId, graph_)))
        throw Failure("no dependency graph: " + error_info::Take());
    // schemas_ may stay null, so loadSchemas and attachTypes check for it before use.
    graph_->get_SchemaHandler(schemas_.put());
}

std::pair<std::string, std::string> ResolveQName(const std::string& qname,
                                                 const CommandLineNSResolver::Declarations& namespaces)
{
    // A name without a colon resolves to an empty namespace URI. --ns declarations are searched
    // before the built-in prefixes, so "--ns xs=URI" overrides xs.
    auto colon = qname.find(':');
    if (colon == std::string::npos) return {qname, ""};
    std::string prefix = qname.substr(0, colon);
    for (const auto& [name, uri] : namespaces)
        if (name == prefix) return {qname.substr(colon + 1), uri};
    if (prefix == "xs" || prefix == "xsd") return {qname.substr(colon + 1), kSchemaNamespace};
    if (prefix == "xf" || prefix == "xforms") return {qname.substr(colon + 1), kXFormsNamespace};
    throw UsageError("--type " + qname + ": the prefix \"" + prefix + "\" is not declared (--ns PREFIX=URI)");
}

void MdgRun::loadSchemas()
{
    if (options_.schemas.empty()) return;
    // A Failure, not a usage error: the command line is fine but the loaded engine has no datatype
    // layer.
    if (!schemas_) throw Failure("--schema needs the datatype layer, which is not available");
    ComPtr<IUnknown> collection;
    schemas_->get_SchemaCache(collection.put());
    // The schema collection is driven through IDispatch: its "add" method is invoked by name with
    // the target namespace and the schema document.
    auto byName = collection.query<IDispatch>();
    if (!byName) throw Failure("--schema: the datatype layer has no schema collection");
    for (const auto& file : options_.schemas) {
        // A schema is loaded without the --ns declarations, and a schema that cannot be read is a
        // usage error.
        ComPtr<IXMLDOMDocument> schema = LoadDocument(file, {});
        ComPtr<IXMLDOMElement> root;
        schema->get_documentElement(root.put());
        Variant targetNamespace;
        if (root) root->getAttribute(BStr("targetNamespace"), &targetNamespace);
        Variant namespaceText;
        // A schema root without targetNamespace is added under the empty namespace.
        if (FAILED(targetNamespace.changeType(VT_BSTR, namespaceText))) namespaceText = Variant("");
        if (FAILED(InvokeByName(byName.get(), "add", DISPATCH_METHOD,
                                {namespaceText, Variant(IdentityOf(schema))}, nullptr)))
            throw Failure("--schema " + file + " is not a usable schema: " + OneLine(error_info::Take()));
    }
}

void MdgRun::attachTypes()
{
    if (!options_.types.empty() && !schemas_)
        throw Failure("--type needs the datatype layer, which is not available");
    // BuildCache runs over the instance whenever the datatype layer exists, even with no --type
    // given.
    if (schemas_) schemas_->BuildCache(ComPtr<IUnknown>(document_).get());
    for (const auto& type : options_.types) {
        auto [name, uri] = ResolveQName(type.text, options_.namespaces);
        for (const auto& node : SelectNodes(document_.get(), type.path)) {
            // A path that selects nothing attaches nothing, without any message.
            if (FAILED(schemas_->AttachDatatype(node.get(), BStr(name), BStr(uri))))
                throw Failure("--type " + type.text + ": no such datatype");
        }
    }
}

void MdgRun::insertMips()
{
    using Insertion = HRESULT (IMDGraph::*)(IUnknown*, IVQXPathNSResolver*, IUnknown*, int, int);
    // The same order as kMipOptions, so mip.kind indexes both arrays.
    static const Insertion kInsertions[] = {&IMDGraph::insertCalculate, &IMDGraph::insertReadonly,
                                            &IMDGraph::insertConstraint, &IMDGraph::insertRequired,
                                            &IMDGraph::insertRelevant};
    ComPtr<IVQXPathEvaluator> evaluator;
    graph_->get_Evaluator(evaluator.put());
    if (!evaluator) throw Failure("no expression evaluator");
    for (const auto& mip : options_.mips) {
        // "--calculate" becomes "calculate" for the messages.
        const std::string kind = kMipOptions[mip.kind].substr(2);
        const std::string& expression = mip.assignment.text;
        ComPtr<IVQXPathAnalyzer> analyzer;
        // Each property option is compiled once into one analyzer, which is shared by every node
        // its path selects.
        if (evaluator->createAnalyzer(BStr(expression), resolver_.get(),
                                      mip.kind == 0 ? STRING_TYPE : BOOLEAN_TYPE, analyzer.put()) != S_OK)
            throw Failure("cannot compile the " + kind + " \"" + expression +
                          "\": " + OneLine(error_info::Take()));
        auto nodes = SelectNodes(document_.get(), mip.assignment.path);
        for (std::size_t index = 0; index < nodes.size(); ++index) {
            // Each node gets its 0-based index among the selected nodes and their count: a path
            // selecting 3 nodes inserts with (0,3), (1,3) and (2,3).
            HRESULT hr = (graph_.get()->*kInsertions[mip.kind])(
                ComPtr<IUnknown>(analyzer).get(), resolver_.get(), nodes[index].get(),
                static_cast<int>(index), static_cast<int>(nodes.size()));
            if (FAILED(hr))
                throw Failure("the " + kind + " \"" + expression + "\" on " + PathOf(nodes[index].get()) +
                              ": " + OneLine(error_info::Take()));
        }
    }
}

void MdgRun::rebuild()
{
    // On failure, the graph's loop description is appended to the reason when the graph gives one.
    if (graph_->rebuild() == S_OK) return;
    std::string reason = error_info::Take();
    BStr loops;
    graph_->get_loops(&loops);
    throw Failure(reason + (loops.isEmpty() ? "" : ": " + loops.str()));
}

// A failed expression leaves its node as it was; the run goes on and ends
// with exit code 1.
void MdgRun::recalculate()
{
    ComPtr<IEnumUnknown> changed;
    HRESULT hr = graph_->recalculate(changed.put());
    if (hr == S_OK) return;
    std::string reason = error_info::Take();
    // MDG_E_COMPUTEFAILED is the one result the run survives. Any other failure ends the command
    // with exit 1.
    if (hr != MDG_E_COMPUTEFAILED) throw Failure("recalculation failed: " + OneLine(reason));
    std::string line;
    // The appended "\n" ends the last line. A reason "a\nb" becomes two lines, "vqforms mdg: a"
    // and "vqforms mdg: b".
    for (char c : reason + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        errors_ << "vqforms mdg: " << line << "\n";
        line.clear();
    }
    exitCode_ = 1;
}

void MdgRun::applySets()
{
    for (const auto& set : options_.sets) {
        ComPtr<IXMLDOMNode> node;
        // Only the first node PATH selects is written. A path that selects none is a usage error,
        // and the sets after it are not applied.
        if (document_->selectSingleNode(BStr(set.path), node.put()) != S_OK || !node)
            throw UsageError("--set " + set.path + " selects no node");
        VARIANT_BOOL readonly = VARIANT_FALSE;
        graph_->isReadonly(node.get(), &readonly);
        // Readonly and calculated nodes are refused with an error line and exit code 1, and the
        // run goes on to the next --set.
        if (readonly) {
            errors_ << "vqforms mdg: --set " << set.path << ": the node is readonly; not changed\n";
            exitCode_ = 1;
            continue;
        }
        VARIANT_BOOL calculated = VARIANT_FALSE;
        graph_->hasCalculate(node.get(), &calculated);
        if (calculated) {
            errors_ << "vqforms mdg: --set " << set.path << ": the value is calculated; not changed\n";
            exitCode_ = 1;
            continue;
        }
        if (FAILED(graph_->setNodeValueAndMark(node.get(), Variant(set.text)))) {
            errors_ << "vqforms mdg: --set " << set.path << ": " << OneLine(error_info::Take()) << "\n";
            exitCode_ = 1;
            continue;
        }
        // Recomputing after each successful write means the next --set sees the updated states,
        // such as a readonly that changed.
        recalculate();
    }
}

std::string MdgRun::statesOf(IXMLDOMNode* node)
{
    VARIANT_BOOL readonly = VARIANT_FALSE, relevant = VARIANT_FALSE, required = VARIANT_FALSE,
                 valid = VARIANT_FALSE;
    graph_->isReadonly(node, &readonly);
    graph_->isRelevant(node, &relevant);
    graph_->isRequired(node, &required);
    graph_->isValid(node, &valid);
    // The four states are printed in a fixed order, for example "readwrite relevant optional
    // valid".
    return std::string(readonly ? "readonly" : "readwrite") + " " + (relevant ? "relevant" : "non-relevant") +
           " " + (required ? "required" : "optional") + " " + (valid ? "valid" : "invalid");
}

// An element's step as libxml2's node paths write it: "prefix:name", or
// "*" in a default namespace, numbered only among siblings it could be
// confused with. All the children of a parent are numbered in one pass,
// so that a wide document costs no more than a deep one.
struct StepName {
    // The step as printed, before any "[n]" is added.
    std::string name;
    std::string kind;  // siblings of the same kind are numbered together; "" for "*", which counts all
};

StepName StepNameOf(const xmlNode* element)
{
    const std::string name = reinterpret_cast<const char*>(element->name);
    // An element with no namespace keys its kind on its name. <a/><a/><b/> gives a[1], a[2] and b.
    if (!element->ns) return {name, "no namespace:" + name};
    // An element in a default namespace prints as "*" and is numbered among all element siblings,
    // whatever their names.
    if (!element->ns->prefix) return {"*", ""};
    // A prefixed element keys its kind on "prefix:name", tagged so that it cannot collide with a
    // name from the no-namespace case.
    std::string qualified = reinterpret_cast<const char*>(element->ns->prefix) + (":" + name);
    return {qualified, "prefix:" + qualified};
}

std::vector<std::string> ChildPaths(const std::vector<ComPtr<IXMLDOMNode>>& elements,
                                    const std::string& parentPath)
{
    std::vector<StepName> steps;
    std::unordered_map<std::string, std::size_t> totals;
    for (const auto& element : elements) {
        const xmlNode* node = xml_bridge::NodeOf(element.get());
        steps.push_back(node ? StepNameOf(node) : StepName{"(node)", "(node)"});
        // Only named kinds are counted. "*" uses the total number of elements instead.
        if (!steps.back().kind.empty()) ++totals[steps.back().kind];
    }
    std::vector<std::string> paths;
    std::unordered_map<std::string, std::size_t> numbers;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const StepName& step = steps[index];
        // A number is added only when more than one sibling shares the count. In <x:a/><x:a/><c/>
        // the steps are x:a[1], x:a[2] and c; a default-namespace second child among three
        // elements is *[2].
        const std::size_t total = step.kind.empty() ? steps.size() : totals[step.kind];
        const std::size_t number = step.kind.empty() ? index + 1 : ++numbers[step.kind];
        paths.push_back(parentPath + "/" + step.name + (total > 1 ? "[" + std::to_string(number) + "]" : ""));
    }
    return paths;
}

std::string AttributePath(IXMLDOMNode* attribute, const std::string& elementPath)
{
    // The bridge must map the attribute, which dumpStates checks before calling.
    const xmlNode* node = xml_bridge::NodeOf(attribute);
    std::string name = reinterpret_cast<const char*>(node->name);
    // A prefixed attribute keeps its prefix, so the path ends "/@p:name"; otherwise it ends
    // "/@name".
    if (node->ns && node->ns->prefix) name = reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
    return elementPath + "/@" + name;
}

// Every element and attribute in document order, walked with a stack of its
// own so that deep documents are no danger; each path is made from its
// parent's.
void MdgRun::dumpStates()
{
    struct Visit {
        ComPtr<IXMLDOMNode> node;
        std::string path;
    };
    std::vector<Visit> stack;
    ComPtr<IXMLDOMElement> root;
    document_->get_documentElement(root.put());
    // The root's path comes from ChildPaths over a list of one, so it carries no number, for
    // example "/order".
    if (root) stack.push_back({root, ChildPaths({root}, "").front()});
    while (!stack.empty()) {
        Visit visit = std::move(stack.back());
        stack.pop_back();
        IXMLDOMNode* node = visit.node.get();
        out_ << visit.path << "\t" << statesOf(node) << "\n";
        ComPtr<IXMLDOMNamedNodeMap> attributes;
        long count = 0;
        // Attributes print right after their element and before its children.
        if (node->get_attributes(attributes.put()) == S_OK && attributes) attributes->get_length(&count);
        for (long index = 0; index < count; ++index) {
            ComPtr<IXMLDOMNode> attribute;
            attributes->get_item(index, attribute.put());
            // Attributes the bridge cannot map to libxml2 are skipped.
            if (attribute && xml_bridge::NodeOf(attribute.get()))
                out_ << AttributePath(attribute.get(), visit.path) << "\t" << statesOf(attribute.get())
                     << "\n";
        }
        std::vector<ComPtr<IXMLDOMNode>> children;
        ComPtr<IXMLDOMNode> child;
        node->get_firstChild(child.put());
        while (child) {
            DOMNodeType type = NODE_INVALID;
            child->get_nodeType(&type);
            // Only element children are visited, so text, comments and processing instructions
            // never appear.
            if (type == NODE_ELEMENT) children.push_back(child);
            ComPtr<IXMLDOMNode> next;
            child->get_nextSibling(next.put());
            child = next;
        }
        std::vector<std::string> paths = ChildPaths(children, visit.path);
        // Children are pushed in reverse so the first child is popped first, keeping document
        // order.
        for (std::size_t index = children.size(); index-- > 0;)
            stack.push_back({std::move(children[index]), std::move(paths[index])});
    }
}

void MdgRun::dumpPruned()
{
    ComPtr<IUnknown> pruned;
    // A prune that fails prints an error line and sets exit code 1, but the dumps after it still
    // run.
    if (graph_->pruneInstance(ComPtr<IUnknown>(document_).get(), BStr(""), pruned.put()) != S_OK || !pruned) {
        errors_ << "vqforms mdg: " << OneLine(error_info::Take()) << "\n";
        exitCode_ = 1;
        return;
    }
    BStr xml;
    pruned.query<IXMLDOMNode>()->get_xml(&xml);
    // A newline is added only when the XML does not already end in one.
    out_ << xml.str() << (xml.str().ends_with("\n") ? "" : "\n");
}

void MdgRun::dump(const std::string& what)
{
    // "instance" and "dot" fall through to the text branch; Check has already refused any other
    // name.
    if (what == "states") return dumpStates();
    if (what == "pruned") return dumpPruned();
    BStr text;
    if (what == "dot")
        graph_->get_graphviz(&text);
    else
        document_->get_xml(&text);
    out_ << text.str() << (text.str().ends_with("\n") ? "" : "\n");
}

int MdgRun::run()
{
    // The order is required: the graph comes first because schemas_ comes from it; the document
    // comes before types and properties; the resolver comes before insertMips; rebuild comes
    // before recalculate, and sets come after recalculate.
    createGraph();
    document_ = LoadDocument(options_.file, options_.namespaces);
    resolver_ = MakeObject<CommandLineNSResolver>(options_.namespaces);
    loadSchemas();
    attachTypes();
    insertMips();
    rebuild();
    recalculate();
    applySets();
    for (const auto& what : options_.dumps) dump(what);
    return exitCode_;
}

}  // namespace

const char* MdgCommand::Usage()
{
    return "Puts each model item property on every node that PATH selects (as a bind\n"
           "does), computes them through the dependency graph, then writes each --set\n"
           "value in turn and recomputes what it reaches. --dump prints the instance,\n"
           "one line per element and attribute with its states, the graph in Graphviz\n"
           "form, or the instance as it would be submitted. Exits with 1 when the graph\n"
           "refuses or fails, 2 for a command line that cannot be run.\n";
}

int MdgCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    MdgOptions options;
    std::vector<std::string> values;  // read back in order by Check
    // The declare lambda sets parsed, and command_line::Run calls it before the run lambda, so
    // Check receives the parsed App.
    CLI::App* parsed = nullptr;
    return command_line::Run(
        "mdg", "Computes model item properties over an instance through the dependency graph.", arguments,
        out, errors,
        [&](CLI::App& app) {
            Declare(app, options, values);
            parsed = &app;
        },
        [&] {
            Check(*parsed, options);
            return MdgRun(options, out, errors).run();
        });
}
