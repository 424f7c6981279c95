#include "engine/model/CBind.h"

#include <optional>
#include <string>

#include "engine/expr/IVQXPathNSResolver.h"
#include "engine/expr/IXFormsSchemaCache.h"
#include "engine/framework/NamespaceScope.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IMDGraph.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/CXMLDOMNodeList.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace {

using xforms_exceptions::RaiseXFormsException;

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_Bind, {std::string(kBindProgId) + ".1", kBindProgId},
                              class_table::CreatorOf<CBind>());
    }
    ~Registrar() { class_table::Unregister(CLSID_Bind); }
} registrar;

// The attribute of each expression and the result type it is compiled
// for (any, string or boolean), in the order they are compiled.
struct PropertyAttribute {
    const char* name;
    std::int32_t type;
};
constexpr PropertyAttribute kAttributes[] = {
    {"nodeset", 0}, {"readonly", 3}, {"calculate", 2}, {"required", 3}, {"relevant", 3}, {"constraint", 3},
};

using Insert = HRESULT (IMDGraph::*)(IUnknown*, IVQXPathNSResolver*, IUnknown*, int, int);

// A qualified name as (local name, namespace URI), its prefix looked up
// among the declarations in scope at the element; nothing when the prefix
// is not declared. A name without prefix is in no namespace.
std::optional<std::pair<std::string, std::string>> ResolveQName(IHTMLElement* element,
                                                                const std::string& text)
{
    const std::string::size_type colon = text.find(':');
    if (colon == std::string::npos) return std::make_pair(text, std::string());
    std::optional<std::string> uri = namespace_scope::Declared(element, text.substr(0, colon));
    if (!uri) return std::nullopt;
    return std::make_pair(text.substr(colon + 1), *uri);
}

}  // namespace

const CBind::Table& CBind::Members()
{
    using dispatch::Getter;
    using dispatch::Method;
    static const Table table = [] {
        std::vector<Table::Member> members = ElementMembers();
        members.insert(members.end(), {
                                          {100, "AttachBind", Method(&IXFormsBind::AttachBind)},
                                          {101, "DetachBind", Method(&IXFormsBind::DetachBind)},
                                          {102, "nodelist", Getter(&IXFormsBind::get_nodelist)},
                                      });
        return Table(std::move(members));
    }();
    return table;
}

HRESULT CBind::IsBound(VARIANT_BOOL* bound)
{
    if (!bound) return E_POINTER;
    *bound = VARIANT_TRUE;
    return S_OK;
}

// Itself, in the context of the node it is processing: a nested bind
// evaluates relative to that node.
HRESULT CBind::GetEvaluationContext(IXFormsEvaluationContext** context)
{
    if (!context) return E_POINTER;
    *context = ComPtr<IXFormsEvaluationContext>(static_cast<IXFormsBind*>(this)).detach();
    return S_OK;
}

// Once per element: the expressions through the model, each failure
// reported as a compute exception naming its attribute; the others are
// still compiled.
void CBind::CompileBindExpressions()
{
    if (compiled_) return;
    compiled_ = true;
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return;
    for (int property = kNodeset; property < kPropertyCount; ++property) {
        const PropertyAttribute& attribute = kAttributes[property];
        std::optional<std::string> text = this->attribute(attribute.name);
        if (!text) continue;
        ComPtr<IUnknown> compiled;
        if (SUCCEEDED(
                owner->CreateMIPExpression(BStr(*text), htmlElement(), attribute.type, compiled.put())) &&
            compiled)
            expressions_[property] = compiled;
        else
            xforms_exceptions::ReportXPathError(this, htmlElement(), attribute.name, *text);
    }
}

// Enters the properties for each node the nodeset selects in the parent's
// context (or for the parent's node without a nodeset). A nodeset that
// fails or does not select a node-set is a binding exception; one that
// selects no node enters nothing.
HRESULT CBind::AttachBind()
{
    CompileBindExpressions();
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return S_OK;
    ComPtr<IUnknown> graphObject;
    owner->GetGraph(graphObject.put());
    ComPtr<IMDGraph> graph = graphObject.query<IMDGraph>();
    ComPtr<IVQXPathNSResolver> resolver = ComPtr<IXFormsModel>(owner).query<IVQXPathNSResolver>();
    if (!graph) return S_OK;
    ComPtr<IXFormsSchemaCache> schemas;
    graph->get_SchemaHandler(schemas.put());
    ComPtr<IXFormsEvaluationContext> parent;
    if (FAILED(GetParentEvaluationContext(parent.put())) || !parent) return S_OK;
    if (const ComPtr<IUnknown>& nodeset = expressions_[kNodeset]) {
        Variant result;
        HRESULT hr = parent->EvalExpression(nodeset.get(), &result);
        ComPtr<IXMLDOMNodeList> list;
        if (SUCCEEDED(hr) && result.type() == VT_DISPATCH && result.asDispatch())
            list = ComPtr<IDispatch>(result.asDispatch()).query<IXMLDOMNodeList>();
        if (!list) {
            std::string failure = FAILED(hr) ? error_info::Take() : std::string();
            if (failure.empty()) failure = "The expression does not select a node-set";
            RaiseXFormsException(this, htmlElement(), xforms_exceptions::kBindingException, 104,
                                 {failure, "nodeset", attribute("nodeset").value_or("")});
            return S_OK;
        }
        long length = 0;
        list->get_length(&length);
        for (long index = 0; index < length; ++index) {
            ComPtr<IXMLDOMNode> node;
            list->get_item(index, node.put());
            if (!node) continue;
            Hold(node.get());
            setContext(IdentityOf(node.get()), static_cast<std::uint32_t>(length),
                       static_cast<std::uint32_t>(index));
            RegisterProperties(graph.get(), resolver.get(), schemas.get());
        }
        return S_OK;
    }
    ComPtr<IUnknown> node;
    if (FAILED(parent->get_contextNode(node.put())) || !node) return S_OK;
    std::uint32_t position = 0, size = 0;
    parent->get_contextPosition(&position);
    parent->get_contextsize(&size);
    if (ComPtr<IXMLDOMNode> held = node.query<IXMLDOMNode>()) Hold(held.get());
    setContext(node, size, position);
    RegisterProperties(graph.get(), resolver.get(), schemas.get());
    return S_OK;
}

// Nested binds keep their nodes too: the union over every node of their
// parent, each node once.
void CBind::Hold(IXMLDOMNode* node)
{
    for (const ComPtr<IXMLDOMNode>& held : heldNodes_)
        if (SameIdentity(held.get(), node)) return;
    heldNodes_.emplace_back(node);
}

void CBind::RegisterProperties(IMDGraph* graph, IVQXPathNSResolver* resolver, IXFormsSchemaCache* schemas)
{
    struct Entry {
        Property property;
        Insert insert;
    };
    static constexpr Entry kInserts[] = {
        {kReadonly, &IMDGraph::insertReadonly},     {kCalculate, &IMDGraph::insertCalculate},
        {kRequired, &IMDGraph::insertRequired},     {kRelevant, &IMDGraph::insertRelevant},
        {kConstraint, &IMDGraph::insertConstraint},
    };
    ComPtr<IUnknown> node;
    getContextNode(node.put());
    std::uint32_t position = 0, size = 0;
    getContextPosition(&position);
    getContextSize(&size);
    for (const Entry& entry : kInserts) {
        const ComPtr<IUnknown>& expression = expressions_[entry.property];
        if (!expression) continue;
        if (FAILED((graph->*entry.insert)(expression.get(), resolver, node.get(), static_cast<int>(position),
                                          static_cast<int>(size)))) {
            error_info::Take();
            RaiseXFormsException(this, htmlElement(), xforms_exceptions::kComputeException, 107,
                                 {kAttributes[entry.property].name});
        }
    }
    if (std::optional<std::string> type = attribute("type"); type && schemas)
        if (auto name = ResolveQName(htmlElement(), *type)) {
            schemas->AttachDatatype(node.get(), BStr(name->first), BStr(name->second));
            error_info::Take();
        }
    for (const ComPtr<IXFormsBind>& nested : NestedBinds()) nested->AttachBind();
}

HRESULT CBind::Expression(Property property, IDispatch** expression)
{
    if (!expression) return E_POINTER;
    ComPtr<IDispatch> compiled = expressions_[property].query<IDispatch>();
    if (!compiled) return S_FALSE;
    *expression = compiled.detach();
    return S_OK;
}

HRESULT CBind::DetachBind()
{
    heldNodes_.clear();
    for (const ComPtr<IXFormsBind>& nested : NestedBinds()) nested->DetachBind();
    return S_OK;
}

HRESULT CBind::get_nodelist(IDispatch** nodes)
{
    if (!nodes) return E_POINTER;
    *nodes = nullptr;
    if (heldNodes_.empty()) return S_OK;
    *nodes = ComPtr<IDispatch>(MakeObject<CXMLDOMNodeList>(heldNodes_)).detach();
    return S_OK;
}

// The child elements of the bind's HTML element that are binds, in
// document order; a bind wrapped in another element is not among them.
std::vector<ComPtr<IXFormsBind>> CBind::NestedBinds()
{
    std::vector<ComPtr<IXFormsBind>> binds;
    ComPtr<IHTMLDOMNode> node = ComPtr<IHTMLElement>(htmlElement()).query<IHTMLDOMNode>();
    ComPtr<IHTMLDOMNode> child;
    if (node) node->get_firstChild(child.put());
    while (child) {
        if (ComPtr<IXFormsBind> bind = child.query<IXFormsBind>()) binds.push_back(bind);
        ComPtr<IHTMLDOMNode> next;
        child->get_nextSibling(next.put());
        child = next;
    }
    return binds;
}
