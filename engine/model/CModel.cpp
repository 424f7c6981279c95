#include "engine/model/CModel.h"

#include <algorithm>
#include <set>

#include "engine/controls/CIndex.h"
#include "engine/controls/IXFormsControl.h"
#include "engine/controls/IXFormsIndex.h"
#include "engine/controls/IXFormsRepeat.h"
#include "engine/expr/CXPathCompiler.h"
#include "engine/expr/EngineNamespaces.h"
#include "engine/expr/IVQXPathAnalyzer.h"
#include "engine/expr/IVQXPathEvaluator.h"
#include "engine/expr/IXFormsSchemaCache.h"
#include "engine/framework/CEventSystem.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/IDOMEventContextInfo.h"
#include "engine/framework/NamespaceScope.h"
#include "engine/framework/NodeListValues.h"
#include "engine/framework/PageReport.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/CInstance.h"
#include "engine/model/CustomControlConfiguration.h"
#include "engine/model/IMDGraph.h"
#include "engine/model/IXFormsBind.h"
#include "engine/model/IXFormsExtension.h"
#include "engine/model/IXFormsSchemaWrapper.h"
#include "engine/model/InstanceDocuments.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLElement2.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/com/CEnumUnknown.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/ModuleResources.h"
#include "platform/text/CharacterClasses.h"
#include "platform/xml/dom/CXMLDOMNodeList.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMElement.h"
#include "platform/xml/schema/ISchemaType.h"
#include "platform/xml/xslt/IXSLTemplate.h"

namespace {

using xforms_exceptions::RaiseXFormsException;

constexpr int kDefaultStyleSheetResource = 202;

// The engine's default style sheet, a resource of this library.
std::string DefaultStyleSheetUrl()
{
    return module_resources::ResourceUrl(
        module_resources::ModulePathOf(reinterpret_cast<const void*>(&DefaultStyleSheetUrl)), "CSS",
        kDefaultStyleSheetResource);
}

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_Model, {std::string(kModelProgId) + ".1", kModelProgId},
                              class_table::CreatorOf<CModel>());
    }
    ~Registrar() { class_table::Unregister(CLSID_Model); }
} registrar;

std::string TextOf(const Variant& value)
{
    Variant text;
    if (FAILED(value.changeType(VT_BSTR, text))) return {};
    return text.asString().str();
}

// An empty node-set for the functions of expressions that find nothing.
ComPtr<IDispatch> EmptyNodeSet()
{
    return ComPtr<IDispatch>(MakeObject<CXMLDOMNodeList>(std::vector<ComPtr<IXMLDOMNode>>{}));
}

ComPtr<IXMLDOMDocument> DocumentOf(IXFormsInstance* instance)
{
    ComPtr<IDispatch> document;
    if (instance) instance->GetDocument(document.put());
    return document.query<IXMLDOMDocument>();
}

ComPtr<IXMLDOMElement> RootOf(IXMLDOMDocument* document)
{
    ComPtr<IXMLDOMElement> root;
    if (document) document->get_documentElement(root.put());
    return root;
}

// The result type of createExpression: string, number or boolean as asked,
// anything else as any type.
VQXPathResultType ExpressionType(std::int32_t type)
{
    return type >= 1 && type <= 3 ? static_cast<VQXPathResultType>(type) : ANY_TYPE;
}

}  // namespace

CModel::CModel()
{
    CreateInstance(kMDGraphProgId, graph_);
    renderings_.ReadRendersTable();
}

CModel::~CModel()
{
    ForgetIndexObjects();
}

// Index objects that repeats still hold no longer reach the model.
void CModel::ForgetIndexObjects()
{
    for (auto& [id, entry] : indexObjects_)
        if (entry.index) static_cast<CIndex*>(entry.index.get())->ForgetModel();
    indexObjects_.clear();
}

const CModel::Table& CModel::Members()
{
    using dispatch::Getter;
    using dispatch::Method;
    static const Table table = [] {
        std::vector<Table::Member> members = ElementMembers();
        using Evaluate = HRESULT (IXFormsModel::*)(const BStr&, IUnknown*, std::uint32_t, IDispatch*,
                                                   std::uint32_t, std::uint32_t, Variant*);
        std::vector<Table::Member> own{
            {100, "getInstanceDocument", Method(&IXFormsModel::getInstanceDocument)},
            {101, "rebuild", Method(&IXFormsModel::rebuild)},
            {102, "recalculate", Method(&IXFormsModel::recalculate)},
            {103, "revalidate", Method(&IXFormsModel::revalidate)},
            {104, "refresh", Method(&IXFormsModel::RefreshModel)},
            {105, "reset", Method(&IXFormsModel::Reset)},
            // Position and size default to the first of one node.
            {106, "EvalExpression",
             Method(static_cast<Evaluate>(&IXFormsModel::EvalExpression),
                    {Variant(), Variant(0), Variant(), Variant(1), Variant(0)})},
            {107, "createExpression", Method(&IXFormsModel::createExpression, {Variant(), Variant(0)})},
            {108, "IsConstructed", Method(&IXFormsModel::IsConstructed)},
            {109, "DeferredAction", Method(&IXFormsModel::DeferredAction)},
            {110, "getDefaultInstance", Method(&IXFormsModel::getDefaultInstance)},
            {111, "schemas", Getter(&IXFormsModel::get_schemas)},
            {112, "GetIndex", Method(&IXFormsModel::GetIndex)},
            {113, "GetInstance", Method(&IXFormsModel::GetInstance)},
            {114, "GetEventInfo", Method(&IXFormsModel::GetEventInfo)},
            {115, "GetReleaseCycleID", Method(&IXFormsModel::GetReleaseCycleID)},
        };
        members.insert(members.end(), own.begin(), own.end());
        return Table(std::move(members));
    }();
    return table;
}

// The model's default context is its own: it never asks a parent.
HRESULT CModel::GetEvaluationContext(IXFormsEvaluationContext** context)
{
    if (!context) return E_POINTER;
    *context = ComPtr<IXFormsEvaluationContext>(static_cast<IXFormsModel*>(this)).detach();
    return S_OK;
}

HRESULT CModel::OnDocumentReady()
{
    ReportOnPage();
    return DispatchXFormsEvent(htmlElement(), BStr("xforms-model-construct"), nullptr);
}

HRESULT CModel::OnDetach()
{
    if (reportCookie_)
        if (ComPtr<IPageDiagnostics> diagnostics = page_report::DiagnosticsOf(htmlElement()))
            diagnostics->RemoveSource(std::exchange(reportCookie_, 0));
    graph_.reset();
    uiBindings_.clear();
    flagged_.clear();
    keysByHtml_.clear();
    elements_.clear();
    changedNodes_.clear();
    ForgetIndexObjects();
    errorWindow_.Detach(htmlElement());
    return XFormsContextBase::OnDetach();
}

void CModel::ReportOnPage()
{
    if (ComPtr<IPageDiagnostics> diagnostics = page_report::DiagnosticsOf(htmlElement()))
        diagnostics->AddSource(BStr(page_report::kInstance), this, &reportCookie_);
}

HRESULT CModel::RunDefaultAction(const BStr& type, IDOMEventObject* event)
{
    const std::string& name = type.str();
    if (name == "xforms-rebuild")
        RequestAction(rebuildPending_);
    else if (name == "xforms-recalculate")
        RequestAction(recalculatePending_);
    else if (name == "xforms-revalidate")
        RequestAction(revalidatePending_);
    else if (name == "xforms-refresh")
        RequestAction(refreshPending_);
    else if (name == "xforms-reset")
        Reset();
    else if (name == "xforms-model-construct")
        Construct();
    else if (name == "xforms-model-construct-done")
        ConstructDone();
    else if (name == xforms_exceptions::kBindingException || name == xforms_exceptions::kComputeException ||
             name == xforms_exceptions::kLinkException)
        HaltWithException(event);
    return S_OK;
}

void CModel::RequestAction(int& pending)
{
    pending = 1;
    if (deferredDepth_ == 0) ProcessPendingActions();
}

// Construction: schemas, instance data, then the first rebuild,
// recalculate and revalidate through their events; the last model of the
// page to finish tells every model that construction is done and the form
// ready.
void CModel::Construct()
{
    RegisterDescendantListeners();
    CheckRequiredFunctions();
    LoadSchemas();
    std::vector<ComPtr<IXFormsInstance>> instances = InstanceChildren();
    for (const ComPtr<IXFormsInstance>& instance : instances) instance->Initialize();
    if (instances.empty()) CreateDefaultInstance();
    ReadCustomControlConfigurations();
    for (const char* name : {"xforms-rebuild", "xforms-recalculate", "xforms-revalidate"})
        DispatchXFormsEvent(htmlElement(), BStr(name), nullptr);
    if (graph_) graph_->clearDispatchFlags();
    constructed_ = true;
    std::vector<ComPtr<IXFormsModel>> models = ModelsOfPage();
    const bool allConstructed =
        std::all_of(models.begin(), models.end(), [](const ComPtr<IXFormsModel>& model) {
            VARIANT_BOOL constructed = VARIANT_FALSE;
            model->IsConstructed(&constructed);
            return IsTrue(constructed);
        });
    if (!allConstructed) return;
    AddDefaultStyleSheet();
    for (const char* name : {"xforms-model-construct-done", "xforms-ready"})
        for (const ComPtr<IXFormsModel>& model : models)
            DispatchXFormsEvent(model.get(), BStr(name), nullptr);
}

// The XML Events listeners of the elements inside the model are in place
// before construction raises its first event, even when those elements
// reach document ready after the model: handlers of the construction
// events and of xforms-ready, placed in the model, hear them. Each element
// registers again at its own document ready, which replaces what it
// registered here.
void CModel::RegisterDescendantListeners()
{
    ComPtr<IHTMLElementCollection> descendants;
    std::int32_t length = 0;
    if (!htmlElement() || FAILED(htmlElement()->get_all(descendants.put())) || !descendants ||
        FAILED(descendants->get_length(&length)))
        return;
    for (std::int32_t index = 0; index < length; ++index) {
        ComPtr<IDispatch> item;
        descendants->item(Variant(index), item.put());
        ComPtr<IXFormsElement> element = item.query<IXFormsElement>();
        ComPtr<IDispatch> owner;
        if (element && SUCCEEDED(element->GetModel(owner.put())) &&
            SameIdentity(owner.get(), static_cast<IXFormsModel*>(this)))
            element->Register();
    }
}

// A model without instance data gets a document with the root element
// "instanceData".
void CModel::CreateDefaultInstance()
{
    defaultInstance_ = instance_documents::NewInstanceDocument();
    if (!defaultInstance_) return;
    ComPtr<IXMLDOMElement> root;
    defaultInstance_->createElement(BStr("instanceData"), root.put());
    if (root) defaultInstance_->putref_documentElement(root.get());
}

// One walk of the page finds the model of every context element in it (each
// enters the element table as it does): the elements that reach document
// ready later find theirs without searching the page while it grows.
void CModel::ConstructDone()
{
    const std::vector<ModelElement> elements = ContextElementsOfPage();
    if (defaultInstance_) {
        setContext(IdentityOf(RootOf(defaultInstance_.get()).get()), 1, 0);
        AddElementsForDefaultInstance(elements);
    }
    RefreshModel();
}

// Each bound element of the model names an element of the default
// instance by its "ref"; the ones missing are made, so that a form without
// instance data gets one element per bound control.
void CModel::AddElementsForDefaultInstance(const std::vector<ModelElement>& elements)
{
    ComPtr<IXMLDOMElement> root = RootOf(defaultInstance_.get());
    if (!root) return;
    std::set<std::pair<std::string, std::string>> present = node_list_values::ChildElementNames(root.get());
    for (const ModelElement& element : elements) {
        std::optional<std::string> ref = element_lookup::GetAttributeValue(element.html.get(), "ref");
        if (!ref) continue;
        const std::string::size_type colon = ref->find(':');
        const std::string prefix = colon == std::string::npos ? std::string() : ref->substr(0, colon);
        const std::string localName = colon == std::string::npos ? *ref : ref->substr(colon + 1);
        const std::string uri = prefix.empty()
                                    ? std::string()
                                    : namespace_scope::Declared(element.html.get(), prefix).value_or("");
        if (!present.emplace(localName, uri).second) continue;
        ComPtr<IXMLDOMNode> created;
        if (SUCCEEDED(defaultInstance_->createNode(Variant(1), BStr(*ref), BStr(uri), created.put())) &&
            created)
            root->appendChild(created.get(), nullptr);
    }
}

// Runs the operations asked for, in the order of the cycle, until none is
// pending; each clears its own flag first, so one asked for again while
// the loop runs (by a listener) runs again in order. A loop that never
// settles stops the model.
void CModel::ProcessPendingActions()
{
    if (processing_ || halted_) return;
    processing_ = true;
    for (int pass = 0;; ++pass) {
        if (pass == kMaxPendingPasses) {
            processing_ = false;
            RaiseXFormsException(this, htmlElement(), xforms_exceptions::kComputeException, 104,
                                 {"The form changes its data on every refresh and never settles", "", ""});
            return;
        }
        if (rebuildPending_) rebuild();
        if (rebuildPending_ && !halted_) continue;
        if (recalculatePending_) recalculate();
        if (recalculatePending_ && !halted_) continue;
        if (revalidatePending_) revalidate();
        if (revalidatePending_ && !halted_) continue;
        if (!refreshPending_) break;
        RefreshModel();
        if (!refreshPending_ || halted_) break;
    }
    processing_ = false;
}

HRESULT CModel::DeferredAction(VARIANT_BOOL push)
{
    if (IsTrue(push)) {
        ++deferredDepth_;
        return S_OK;
    }
    if (deferredDepth_ == 0) return S_FALSE;
    if (--deferredDepth_ > 0) return S_OK;
    DispatchUpdateEvents(std::exchange(deferredUpdates_, 0));
    ProcessPendingActions();
    return S_OK;
}

// Inside a deferred update the requests wait, so that listeners hear their
// events once, after the actions that changed the data.
HRESULT CModel::RequestUpdates(std::uint32_t operations)
{
    if (deferredDepth_ > 0)
        deferredUpdates_ |= operations;
    else
        DispatchUpdateEvents(operations);
    return S_OK;
}

void CModel::DispatchUpdateEvents(std::uint32_t operations)
{
    const std::pair<std::uint32_t, const char*> events[] = {{kRebuild, "xforms-rebuild"},
                                                            {kRecalculate, "xforms-recalculate"},
                                                            {kRevalidate, "xforms-revalidate"},
                                                            {kRefresh, "xforms-refresh"}};
    for (const auto& [operation, name] : events)
        if (operations & operation) DispatchXFormsEvent(htmlElement(), BStr(name), nullptr);
}

// Page script reached from an expression of the running computation (a
// script function in a calculate) may call back into the model; the graph
// is not rebuilt or recomputed under its own walk.
HRESULT CModel::rebuild()
{
    if (computing_) return error_info::Fail(E_FAIL, "The model is computing and cannot rebuild now");
    rebuildPending_ = 0;
    if (halted_) return E_FAIL;
    if (!graph_) return E_FAIL;
    graph_->clear();
    ComPtr<IXFormsSchemaCache> schemaCache;
    graph_->get_SchemaHandler(schemaCache.put());
    if (schemaCache) schemaCache->ClearCache();
    std::vector<ComPtr<IXMLDOMDocument>> documents = InstanceDocuments();
    if (schemaCache)
        for (const ComPtr<IXMLDOMDocument>& document : documents) schemaCache->BuildCache(document.get());
    ComPtr<IXMLDOMElement> root =
        documents.empty() ? ComPtr<IXMLDOMElement>() : RootOf(documents.front().get());
    if (root)
        setContext(IdentityOf(root.get()), 1, 0);
    else
        setContext(nullptr, 0, 0);
    for (const ComPtr<IXFormsBind>& bind : ChildBinds()) {
        bind->DetachBind();
        bind->AttachBind();
    }
    rebuilt_ = true;
    computing_ = true;
    HRESULT hr = graph_->rebuild();
    computing_ = false;
    if (FAILED(hr)) {
        error_info::Take();
        RaiseXFormsException(this, htmlElement(), xforms_exceptions::kComputeException, 106, {});
    }
    return hr;
}

// The graph computes what the marks reach; the nodes it changed are kept
// for the next refresh even when an expression failed, and a failure stops
// the model with a compute exception.
HRESULT CModel::recalculate()
{
    if (computing_) return error_info::Fail(E_FAIL, "The model is computing and cannot recalculate now");
    recalculatePending_ = 0;
    if (halted_) return E_FAIL;
    if (!graph_) return E_FAIL;
    ComPtr<IEnumUnknown> changed;
    computing_ = true;
    HRESULT hr = graph_->recalculate(changed.put());
    computing_ = false;
    const std::string failure = FAILED(hr) ? error_info::Take() : std::string();
    changedNodes_ = changed ? ReadAll(changed.get()) : std::vector<ComPtr<IUnknown>>{};
    if (FAILED(hr))
        RaiseXFormsException(this, htmlElement(), xforms_exceptions::kComputeException, 104,
                             {failure, "", ""});
    return hr;
}

// Validity lives in the graph, which the refresh reads.
HRESULT CModel::revalidate()
{
    revalidatePending_ = 0;
    return halted_ ? E_FAIL : S_OK;
}

HRESULT CModel::RefreshModel()
{
    refreshPending_ = 0;
    if (halted_) return E_FAIL;
    ++releaseCycle_;
    std::vector<ComPtr<IUnknown>> changed = std::move(changedNodes_);
    changedNodes_.clear();
    if (rebuilt_) {
        rebuilt_ = false;
        FullRefresh();
    } else {
        IncrementalRefresh(changed);
    }
    for (const ComPtr<IUnknown>& node : changed)
        for (const auto& element : uiBindings_.elementsFor(node.get(), UIBindingTable::Index::Value))
            element->DispatchEvents();
    if (graph_) graph_->clearDispatchFlags();
    return S_OK;
}

// Every element of the table, in the document order they had when the
// refresh began: elements the refresh itself adds (new repeat items) bind
// themselves when they are ready.
void CModel::FullRefresh()
{
    std::unordered_set<ElementKey> all;
    all.reserve(elements_.size());
    for (const auto& [key, entry] : elements_) all.insert(key);
    const std::vector<ModelElement> elements = InDocumentOrder(all);
    for (const ModelElement& element : elements) element.context->DynamicChange();
    ++releaseCycle_;
    for (const ModelElement& element : elements) element.context->StaticChange();
}

// Only what the changed nodes reach: bindings that read them are resolved
// again (and everything inside an element whose binding moved), then the
// elements whose shown value or state may differ are refreshed in the
// static pass. Both passes visit only the elements whose flags are up,
// which every element reports to the table as it raises one.
void CModel::IncrementalRefresh(const std::vector<ComPtr<IUnknown>>& changed)
{
    for (const ComPtr<IUnknown>& node : changed)
        for (const auto& element : uiBindings_.elementsFor(node.get(), UIBindingTable::Index::Binding))
            element->put_dynamicFlag(VARIANT_TRUE);
    DynamicPass();
    for (const ComPtr<IUnknown>& node : changed)
        for (const auto& element : uiBindings_.elementsFor(node.get(), UIBindingTable::Index::Value))
            element->put_staticFlag(VARIANT_TRUE);
    StaticPass();
}

// In document order, each element whose dynamic flag is up resolves its
// binding again; one whose binding changed raises both flags of every
// element of the model inside it, which are visited next, before anything
// after it.
void CModel::DynamicPass()
{
    std::unordered_set<ElementKey> visited;
    for (const ModelElement& element : InDocumentOrder(flagged_)) DynamicVisit(element, visited);
}

void CModel::DynamicVisit(const ModelElement& element, std::unordered_set<ElementKey>& visited)
{
    if (!visited.insert(IdentityOf(element.context.get()).get()).second) return;
    VARIANT_BOOL dynamic = VARIANT_FALSE;
    element.context->get_dynamicFlag(&dynamic);
    if (!IsTrue(dynamic) || element.context->DynamicChange() != S_OK) return;
    element.context->put_staticFlag(VARIANT_TRUE);
    const std::vector<ModelElement> inside = ElementsInside(element.html.get());
    for (const ModelElement& inner : inside) {
        inner.context->put_dynamicFlag(VARIANT_TRUE);
        inner.context->put_staticFlag(VARIANT_TRUE);
    }
    for (const ModelElement& inner : inside) DynamicVisit(inner, visited);
}

// In document order, each element whose static flag is up shows its value
// and states again. Elements whose shown value depends on the elements
// inside them (descendant-dependent) are refreshed once, after the walk,
// when their own flag was up or an element inside them changed what it
// shows; those are found by walking up from each element that changed.
// Every flag visited is cleared.
void CModel::StaticPass()
{
    const std::unordered_set<ElementKey> pending = std::move(flagged_);
    flagged_.clear();
    const std::vector<ModelElement> elements = InDocumentOrder(pending);
    std::vector<ModelElement> touched;
    std::unordered_set<ElementKey> touchedKeys;
    auto touch = [&](const ModelElement& dependent) {
        if (touchedKeys.insert(IdentityOf(dependent.context.get()).get()).second)
            touched.push_back(dependent);
    };
    for (const ModelElement& element : elements) {
        VARIANT_BOOL changedState = VARIANT_FALSE;
        element.context->get_staticFlag(&changedState);
        if (IsDependent(element.context.get())) {
            if (IsTrue(changedState)) touch(element);
        } else if (IsTrue(changedState) && element.context->StaticChange() == S_OK) {
            for (ComPtr<IHTMLElement> above = element_lookup::ParentOf(element.html.get()); above;
                 above = element_lookup::ParentOf(above.get())) {
                const TableEntry* entry = EntryOfHtml(above.get());
                if (!entry) continue;
                if (IsDependent(entry->context.get())) touch(InPlace(*entry));
            }
        }
        element.context->put_dynamicFlag(VARIANT_FALSE);
        element.context->put_staticFlag(VARIANT_FALSE);
    }
    // Elements out of the page keep their flags for when they are back;
    // a binding that reads as dynamic whatever its flag says stays listed.
    std::unordered_set<ElementKey> walked;
    for (const ModelElement& element : elements) {
        const ElementKey key = IdentityOf(element.context.get()).get();
        walked.insert(key);
        VARIANT_BOOL dynamic = VARIANT_FALSE;
        element.context->get_dynamicFlag(&dynamic);
        if (IsTrue(dynamic)) flagged_.insert(key);
    }
    for (ElementKey key : pending)
        if (!walked.count(key) && elements_.count(key)) flagged_.insert(key);
    for (const ModelElement& element : DeferredInClosingOrder(std::move(touched)))
        element.context->StaticChange();
}

// The order in which a walk over every element of the model in document
// order would have closed the ranges of the touched descendant-dependent
// elements: a range closes when the walk reaches the next
// descendant-dependent element after everything inside it (or at the end),
// and ranges that close together go in the order they opened. Of two
// separate elements the earlier closes first; of two nested ones the inner
// closes first only when another descendant-dependent element follows it
// inside the outer one.
std::vector<CModel::ModelElement> CModel::DeferredInClosingOrder(std::vector<ModelElement> touched)
{
    if (touched.size() < 2) return touched;
    auto contains = [](const ModelElement& outer, const ModelElement& inner) {
        for (ComPtr<IHTMLElement> above = element_lookup::ParentOf(inner.html.get()); above;
             above = element_lookup::ParentOf(above.get()))
            if (SameIdentity(above.get(), outer.html.get())) return true;
        return false;
    };
    auto closesBefore = [&](const ModelElement& first, const ModelElement& second) {
        if (SameIdentity(first.context.get(), second.context.get())) return false;
        if (contains(first, second)) return !DependentInsideAfter(first, second);
        if (contains(second, first)) return DependentInsideAfter(second, first);
        return first.index < second.index;
    };
    std::sort(touched.begin(), touched.end(),
              [](const ModelElement& a, const ModelElement& b) { return a.index < b.index; });
    // Few elements: an insertion sort keeps the comparisons to the pairs
    // that need them.
    for (std::size_t i = 1; i < touched.size(); ++i)
        for (std::size_t j = i; j > 0 && closesBefore(touched[j], touched[j - 1]); --j)
            std::swap(touched[j], touched[j - 1]);
    return touched;
}

// True when a descendant-dependent element of the model lies inside outer
// after everything inside inner.
bool CModel::DependentInsideAfter(const ModelElement& outer, const ModelElement& inner)
{
    ComPtr<IHTMLElementCollection> all;
    std::int32_t length = 0;
    if (FAILED(outer.html->get_all(all.put())) || !all || FAILED(all->get_length(&length))) return false;
    ComPtr<IHTMLElementCollection> innerAll;
    std::int32_t innerLength = 0;
    if (SUCCEEDED(inner.html->get_all(innerAll.put())) && innerAll) innerAll->get_length(&innerLength);
    const ComPtr<IUnknown> innerIdentity = IdentityOf(inner.html.get());
    std::int32_t after = length;
    for (std::int32_t i = 0; i < length; ++i) {
        ComPtr<IDispatch> item;
        all->item(Variant(i), item.put());
        if (IdentityOf(item.get()) == innerIdentity) {
            after = i + 1 + innerLength;
            break;
        }
    }
    for (std::int32_t i = after; i < length; ++i) {
        ComPtr<IDispatch> item;
        all->item(Variant(i), item.put());
        const TableEntry* entry = EntryOfHtml(item.query<IHTMLElement>().get());
        if (entry && IsDependent(entry->context.get())) return true;
    }
    return false;
}

bool CModel::IsDependent(IXFormsEvaluationContext* element)
{
    VARIANT_BOOL dependent = VARIANT_FALSE;
    element->get_descendentDependent(&dependent);
    return IsTrue(dependent);
}

std::vector<CModel::ModelElement> CModel::InDocumentOrder(const std::unordered_set<ElementKey>& keys)
{
    std::vector<ModelElement> ordered;
    ordered.reserve(keys.size());
    for (ElementKey key : keys) {
        auto entry = elements_.find(key);
        if (entry == elements_.end()) continue;
        std::int32_t index = -1;
        if (FAILED(entry->second.html->get_sourceIndex(&index)) || index < 0) continue;
        ordered.push_back({entry->second.context, entry->second.html, index});
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const ModelElement& a, const ModelElement& b) { return a.index < b.index; });
    return ordered;
}

std::vector<CModel::ModelElement> CModel::ElementsInside(IHTMLElement* element)
{
    std::vector<ModelElement> inside;
    ComPtr<IHTMLElementCollection> all;
    std::int32_t length = 0;
    if (!element || FAILED(element->get_all(all.put())) || !all || FAILED(all->get_length(&length)))
        return inside;
    for (std::int32_t i = 0; i < length; ++i) {
        ComPtr<IDispatch> item;
        all->item(Variant(i), item.put());
        if (const TableEntry* entry = EntryOfHtml(item.query<IHTMLElement>().get()))
            inside.push_back(InPlace(*entry));
    }
    return inside;
}

CModel::ModelElement CModel::InPlace(const TableEntry& entry)
{
    std::int32_t index = -1;
    entry.html->get_sourceIndex(&index);
    return {entry.context, entry.html, index};
}

const CModel::TableEntry* CModel::EntryOfHtml(IHTMLElement* element) const
{
    if (!element) return nullptr;
    auto key = keysByHtml_.find(IdentityOf(element).get());
    if (key == keysByHtml_.end()) return nullptr;
    auto entry = elements_.find(key->second);
    return entry == elements_.end() ? nullptr : &entry->second;
}

HRESULT CModel::AttachContextElement(IXFormsEvaluationContext* element, IHTMLElement* html)
{
    if (!element || !html) return E_INVALIDARG;
    const ElementKey key = IdentityOf(element).get();
    elements_[key] = {ComPtr<IXFormsEvaluationContext>(element), ComPtr<IHTMLElement>(html)};
    if (ComPtr<IXFormsEvaluationContext>(element).query<IXFormsRepeat>()) repeats_.insert(key);
    keysByHtml_[IdentityOf(html).get()] = key;
    return S_OK;
}

HRESULT CModel::DetachContextElement(IXFormsEvaluationContext* element)
{
    const ElementKey key = IdentityOf(element).get();
    auto entry = elements_.find(key);
    if (entry == elements_.end()) return S_FALSE;
    auto byHtml = keysByHtml_.find(IdentityOf(entry->second.html.get()).get());
    if (byHtml != keysByHtml_.end() && byHtml->second == key) keysByHtml_.erase(byHtml);
    flagged_.erase(key);
    repeats_.erase(key);
    elements_.erase(entry);
    return S_OK;
}

HRESULT CModel::FlagRaised(IXFormsEvaluationContext* element)
{
    const ElementKey key = IdentityOf(element).get();
    if (elements_.count(key)) flagged_.insert(key);
    return S_OK;
}

HRESULT CModel::ShownValueChanged(IHTMLElement* html)
{
    if (!html || halted_) return S_OK;
    for (ComPtr<IHTMLElement> above = element_lookup::ParentOf(html); above;
         above = element_lookup::ParentOf(above.get())) {
        const TableEntry* entry = EntryOfHtml(above.get());
        if (entry && IsDependent(entry->context.get())) entry->context->StaticChange();
    }
    return S_OK;
}

HRESULT CModel::GetRepeats(std::vector<ComPtr<IXFormsRepeat>>* repeats)
{
    if (!repeats) return E_POINTER;
    repeats->clear();
    for (const ModelElement& element : InDocumentOrder(repeats_))
        repeats->push_back(element.context.query<IXFormsRepeat>());
    return S_OK;
}

HRESULT CModel::Reset()
{
    if (halted_) return E_FAIL;
    for (const ComPtr<IXFormsInstance>& instance : InstanceChildren()) instance->Reset();
    rebuild();
    recalculate();
    revalidate();
    return RefreshModel();
}

// The first exception event stops the form: nothing of the cycle runs any
// more, and every event goes to the error window.
void CModel::HaltWithException(IDOMEventObject* event)
{
    halted_ = true;
    errorWindow_.AddErrorEntry(htmlElement(), event);
}

HRESULT CModel::put_errorDialog(IDispatch* window)
{
    return errorWindow_.PutErrorDialog(window);
}

// The document of the instance of that id, when it is one of this model's.
HRESULT CModel::getInstanceDocument(const BStr& instanceId, IDispatch** document)
{
    if (!document) return E_POINTER;
    *document = nullptr;
    ComPtr<IHTMLElement> found;
    if (instanceId.isEmpty() || element_lookup::ResolveIdRef(htmlElement(), instanceId.str(), &found) != S_OK)
        return S_OK;
    ComPtr<IXFormsInstance> instance = found.query<IXFormsInstance>();
    ComPtr<IHTMLElement> parent;
    if (instance) found->get_parentElement(parent.put());
    if (!instance || !SameIdentity(parent.get(), htmlElement())) return S_OK;
    return instance->GetDocument(document);
}

HRESULT CModel::EvalExpression(const BStr& expression, IUnknown* contextNode, std::uint32_t resultType,
                               IDispatch* namespaceContext, std::uint32_t contextSize,
                               std::uint32_t contextPosition, Variant* result)
{
    if (!graph_) return E_FAIL;
    namespaceElement_ = ComPtr<IDispatch>(namespaceContext).query<IHTMLElement>();
    return graph_->evaluate(expression, contextNode, static_cast<int>(resultType), this,
                            static_cast<int>(contextSize), static_cast<int>(contextPosition), result);
}

HRESULT CModel::createExpression(const BStr& expression, IHTMLElement* nsresolver, std::int32_t type,
                                 IUnknown** compiled)
{
    if (!compiled) return E_POINTER;
    *compiled = nullptr;
    ComPtr<IVQXPathEvaluator> evaluator;
    if (!graph_ || FAILED(graph_->get_Evaluator(evaluator.put())) || !evaluator) return E_FAIL;
    namespaceElement_ = nsresolver;
    ComPtr<IVQXPathAnalyzer> analyzer;
    HRESULT hr = evaluator->createAnalyzer(expression, this, ExpressionType(type), analyzer.put());
    if (FAILED(hr) || !analyzer) return E_FAIL;
    *compiled = ComPtr<IUnknown>(IdentityOf(analyzer.get())).detach();
    return S_OK;
}

HRESULT CModel::CreateMIPExpression(const BStr& expression, IHTMLElement* nsresolver, std::int32_t type,
                                    IUnknown** compiled)
{
    HRESULT hr = createExpression(expression, nsresolver, type, compiled);
    if (SUCCEEDED(hr)) RegisterExpression(*compiled);
    return hr;
}

void CModel::RegisterExpression(IUnknown* expression)
{
    if (usesIndex_ || !expression) return;
    VARIANT_BOOL usesIndex = VARIANT_FALSE;
    if (ComPtr<IVQXPathAnalyzer> analyzer = ComPtr<IUnknown>(expression).query<IVQXPathAnalyzer>())
        analyzer->get_indexUsage(&usesIndex);
    usesIndex_ = IsTrue(usesIndex);
}

HRESULT CModel::GetGraph(IUnknown** graph)
{
    if (!graph) return E_POINTER;
    *graph = graph_ ? ComPtr<IUnknown>(IdentityOf(graph_.get())).detach() : nullptr;
    return graph_ ? S_OK : E_FAIL;
}

HRESULT CModel::IsConstructed(VARIANT_BOOL* constructed)
{
    if (!constructed) return E_POINTER;
    *constructed = ToVariantBool(constructed_);
    return S_OK;
}

// The configurations of the extension children, in document order, extend
// the rendering registry; then the script libraries they name run in the
// page and their style sheets are added to it.
void CModel::ReadCustomControlConfigurations()
{
    std::vector<ComPtr<IXFormsExtension>> extensions = ChildrenWith<IXFormsExtension>();
    if (extensions.empty()) return;
    ComPtr<IXSLTemplate> stylesheet = custom_control_configuration::CompileStylesheet();
    for (const ComPtr<IXFormsExtension>& extension : extensions) {
        ComPtr<IUnknown> document;
        extension->get_extension(document.put());
        if (ComPtr<IXMLDOMDocument> configuration = document.query<IXMLDOMDocument>())
            custom_control_configuration::Apply(stylesheet.get(), configuration.get(), renderings_);
    }
    custom_control_configuration::RunScriptLibraries(htmlElement(), renderings_);
    custom_control_configuration::AddStylesheets(htmlElement(), renderings_);
}

// The "functions" attribute lists, as QNames, the functions the form needs
// beyond XPath's and the forms' own. One the engine cannot call makes a
// compute exception: an unprefixed name or one in the forms namespace that
// the engine does not implement, one whose prefix is not declared, or one in
// any namespace other than that of the page's script functions.
void CModel::CheckRequiredFunctions()
{
    const std::string list = attribute("functions").value_or("");
    for (std::string_view piece : character_class::Split(list, character_class::IsXmlWhitespace)) {
        const std::size_t colon = piece.find(':');
        const std::string_view localName = colon == std::string_view::npos ? piece : piece.substr(colon + 1);
        std::optional<std::string> uri;
        if (colon != std::string_view::npos)
            uri = namespace_scope::Declared(htmlElement(), std::string(piece.substr(0, colon)));
        const bool callable = colon == std::string_view::npos || uri == engine_namespaces::kXFormsNamespace
                                  ? CXPathCompiler::IsKnownFunction(localName)
                                  : uri == engine_namespaces::kScriptNamespace;
        if (!callable)
            RaiseXFormsException(this, htmlElement(), xforms_exceptions::kComputeException, 1215,
                                 {std::string(piece)});
    }
}

// Each URI of the "schema" attribute is loaded and added to the schema
// collection of the graph's datatypes, then each inline schema child that
// the attribute did not already name. A URI "#id" names an inline schema
// of the page by its id rather than a document to load.
HRESULT CModel::LoadSchemas()
{
    if (!graph_) return S_OK;
    ComPtr<IXFormsSchemaCache> schemaCache;
    graph_->get_SchemaHandler(schemaCache.put());
    ComPtr<IUnknown> collection;
    if (schemaCache) schemaCache->get_SchemaCache(collection.put());
    ComPtr<IDispatch> schemas = collection.query<IDispatch>();
    // The identities of the schemas added so far.
    std::vector<ComPtr<IUnknown>> added;
    auto isNew = [&added](IXMLDOMDocument* schema) {
        ComPtr<IUnknown> identity = IdentityOf(schema);
        if (std::find(added.begin(), added.end(), identity) != added.end()) return false;
        added.push_back(identity);
        return true;
    };
    const std::string list = attribute("schema").value_or("");
    for (std::string_view piece : character_class::Split(list, character_class::IsXmlWhitespace)) {
        const std::string uri(piece);
        ComPtr<IXMLDOMDocument> schema = uri.front() == '#'
                                             ? InlineSchemaNamed(uri.substr(1))
                                             : instance_documents::LoadPageDocument(htmlElement(), uri);
        if (!schema) {
            RaiseXFormsException(this, htmlElement(), xforms_exceptions::kLinkException, 101, {uri});
            continue;
        }
        if (isNew(schema.get())) AddSchema(schemas.get(), schema.get());
    }
    for (const ComPtr<IXFormsSchemaWrapper>& wrapper : ChildrenWith<IXFormsSchemaWrapper>()) {
        ComPtr<IUnknown> document;
        wrapper->get_schema(document.put());
        ComPtr<IXMLDOMDocument> schema = document.query<IXMLDOMDocument>();
        if (schema && isNew(schema.get())) AddSchema(schemas.get(), schema.get());
    }
    return S_OK;
}

// A collection that rejects the schema makes a compute exception.
void CModel::AddSchema(IDispatch* schemas, IXMLDOMDocument* schema)
{
    Variant targetNamespace;
    if (ComPtr<IXMLDOMElement> root = RootOf(schema))
        root->getAttribute(BStr("targetNamespace"), &targetNamespace);
    if (!schemas ||
        FAILED(InvokeByName(schemas, "add", DISPATCH_METHOD,
                            {Variant(TextOf(targetNamespace)), Variant(IdentityOf(schema))}, nullptr)))
        RaiseXFormsException(this, htmlElement(), xforms_exceptions::kComputeException, 1210,
                             {error_info::Take()});
}

// The document of the inline schema element of the page with that id.
ComPtr<IXMLDOMDocument> CModel::InlineSchemaNamed(const std::string& id)
{
    ComPtr<IHTMLElement> element;
    if (id.empty() || element_lookup::ResolveIdRef(htmlElement(), id, &element) != S_OK) return {};
    ComPtr<IXFormsSchemaWrapper> wrapper = element.query<IXFormsSchemaWrapper>();
    ComPtr<IUnknown> document;
    if (wrapper) wrapper->get_schema(document.put());
    return document.query<IXMLDOMDocument>();
}

HRESULT CModel::getDefaultInstance(IDispatch** document)
{
    if (!document) return E_POINTER;
    std::vector<ComPtr<IXFormsInstance>> instances = InstanceChildren();
    if (!instances.empty()) return instances.front()->GetDocument(document);
    *document = defaultInstance_ ? ComPtr<IDispatch>(defaultInstance_).detach() : nullptr;
    return S_OK;
}

HRESULT CModel::get_schemas(IDispatch** schemas)
{
    if (!schemas) return E_POINTER;
    *schemas = nullptr;
    ComPtr<IXFormsSchemaCache> schemaCache;
    if (graph_) graph_->get_SchemaHandler(schemaCache.put());
    ComPtr<IUnknown> collection;
    if (schemaCache) schemaCache->get_SchemaCache(collection.put());
    *schemas = collection.query<IDispatch>().detach();
    return S_OK;
}

HRESULT CModel::GetIndex(const Variant& repeatId, std::int32_t* index)
{
    if (!index) return E_POINTER;
    *index = 0;
    auto entry = indexObjects_.find(TextOf(repeatId));
    if (entry != indexObjects_.end() && entry->second.index) entry->second.index->GetIndex(index);
    return S_OK;
}

// instance('id'): the root element of this model's instance of that id;
// an unknown id gives an empty node-set, not a failed expression.
HRESULT CModel::GetInstance(const Variant& instanceId, IDispatch** root)
{
    if (!root) return E_POINTER;
    ComPtr<IDispatch> document;
    getInstanceDocument(BStr(TextOf(instanceId)), document.put());
    ComPtr<IXMLDOMElement> element = RootOf(document.query<IXMLDOMDocument>().get());
    *root = element ? ComPtr<IDispatch>(element).detach() : EmptyNodeSet().detach();
    return S_OK;
}

// event('name'): the property of the event being dispatched; an empty
// node-set when there is no event or no such property.
HRESULT CModel::GetEventInfo(const Variant& property, IDispatch** node)
{
    if (!node) return E_POINTER;
    ComPtr<IDOMEventObject> event;
    ComPtr<IDOMEventContextInfo> info;
    ComPtr<IUnknown> found;
    if (CEventSystem* events = eventSystem(); events && SUCCEEDED(events->CurrentEvent(event.put())) &&
                                              event && SUCCEEDED(event->get_info(info.put())) && info)
        info->GetContextInfo(BStr(TextOf(property)), found.put());
    ComPtr<IDispatch> value = found.query<IDispatch>();
    *node = value ? value.detach() : EmptyNodeSet().detach();
    return S_OK;
}

HRESULT CModel::GetIndexObject(const BStr& repeatId, IXFormsIndex** index)
{
    if (!index) return E_POINTER;
    *index = nullptr;
    auto entry = indexObjects_.find(repeatId.str());
    if (entry != indexObjects_.end()) *index = ComPtr<IXFormsIndex>(entry->second.index).detach();
    return S_OK;
}

// One index object per repeat id, shared by every repeat that asks for it
// and kept while one of them holds it.
HRESULT CModel::AddIndexObject(const BStr& repeatId, IXFormsIndex** index)
{
    if (!index) return E_POINTER;
    *index = nullptr;
    if (repeatId.str().empty())
        return error_info::Fail(E_INVALIDARG, "A repeat needs an id to keep an index");
    auto entry = indexObjects_.find(repeatId.str());
    if (entry == indexObjects_.end())
        entry =
            indexObjects_
                .emplace(repeatId.str(),
                         IndexEntry{0, MakeObject<CIndex>(static_cast<IXFormsModel*>(this), repeatId.str())})
                .first;
    ++entry->second.references;
    *index = ComPtr<IXFormsIndex>(entry->second.index).detach();
    return S_OK;
}

HRESULT CModel::ReleaseIndexObject(const BStr& repeatId)
{
    auto entry = indexObjects_.find(repeatId.str());
    if (entry != indexObjects_.end() && --entry->second.references <= 0) {
        if (entry->second.index) static_cast<CIndex*>(entry->second.index.get())->ForgetModel();
        indexObjects_.erase(entry);
    }
    return S_OK;
}

// The engine does not track which expressions read which index, so a moved
// index runs the whole cycle when any expression calls index().
HRESULT CModel::IndexChanged()
{
    if (!usesIndex_) return S_OK;
    rebuildPending_ = recalculatePending_ = revalidatePending_ = refreshPending_ = 1;
    return S_OK;
}

HRESULT CModel::GetReleaseCycleID(std::uint32_t* cycle)
{
    if (!cycle) return E_POINTER;
    *cycle = releaseCycle_;
    return S_OK;
}

HRESULT CModel::CreateUIBinding(IUnknown* context, VARIANT_BOOL, std::uint32_t* cookie)
{
    if (!cookie) return E_POINTER;
    *cookie = 0;
    ComPtr<IXFormsEvaluationContext> element = ComPtr<IUnknown>(context).query<IXFormsEvaluationContext>();
    if (!element) return E_FAIL;
    *cookie = uiBindings_.create(element);
    return S_OK;
}

HRESULT CModel::ReleaseUIBinding(std::uint32_t cookie)
{
    uiBindings_.release(cookie);
    return S_OK;
}

HRESULT CModel::UpdateUIBinding(std::uint32_t cookie, std::int16_t type, IUnknown* expression,
                                IUnknown* contextNode, std::uint32_t contextSize,
                                std::uint32_t contextPosition, Variant* result)
{
    RegisterExpression(expression);
    if (!contextNode || type < 0 || type > 3) return E_FAIL;
    uiBindings_.clearRegistrations(cookie);
    if (type == 3) {
        uiBindings_.registerNode(cookie, expression, UIBindingTable::Index::Value);
        return E_FAIL;
    }
    ComPtr<IVQXPathAnalyzer> analyzer = ComPtr<IUnknown>(expression).query<IVQXPathAnalyzer>();
    if (!analyzer || !result) return E_FAIL;
    HRESULT hr = analyzer->analyze(contextNode, static_cast<long>(contextPosition),
                                   static_cast<long>(contextSize), result);
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    const auto touchedIndex = type == 2 ? UIBindingTable::Index::Value : UIBindingTable::Index::Binding;
    ComPtr<IEnumUnknown> touched;
    if (SUCCEEDED(analyzer->get_all(touched.put())) && touched)
        for (const ComPtr<IUnknown>& node : ReadAll(touched.get()))
            uiBindings_.registerNode(cookie, node.get(), touchedIndex);
    if (type == 0)
        for (const ComPtr<IUnknown>& node : node_list_values::NodesOf(*result))
            uiBindings_.registerNode(cookie, node.get(), UIBindingTable::Index::Value);
    return hr;
}

HRESULT CModel::UpdateUIBindBinding(std::uint32_t cookie, const BStr& bindId, Variant* result)
{
    if (!result) return E_POINTER;
    ComPtr<IHTMLElement> found;
    element_lookup::ResolveIdRef(htmlElement(), bindId.str(), &found);
    ComPtr<IXFormsBind> bind = found.query<IXFormsBind>();
    ComPtr<IDispatch> nodes;
    if (!bind || FAILED(bind->get_nodelist(nodes.put())) || !nodes) return E_FAIL;
    uiBindings_.clearRegistrations(cookie);
    *result = Variant(nodes);
    for (const ComPtr<IUnknown>& node : node_list_values::NodesOf(*result))
        uiBindings_.registerNode(cookie, node.get(), UIBindingTable::Index::Value);
    return S_OK;
}

HRESULT CModel::lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI)
{
    if (!namespaceURI) return E_POINTER;
    if (prefix.isEmpty()) return S_FALSE;
    std::optional<std::string> uri = namespace_scope::Declared(namespaceElement_.get(), prefix.str());
    if (!uri) return S_FALSE;
    *namespaceURI = BStr(*uri);
    return S_OK;
}

HRESULT CModel::attachAllNamespaces(IUnknown* xmlElement)
{
    ComPtr<IXMLDOMElement> element = ComPtr<IUnknown>(xmlElement).query<IXMLDOMElement>();
    if (!element) return E_INVALIDARG;
    for (const auto& [name, uri] : namespace_scope::AllInScope(namespaceElement_.get()))
        element->setAttribute(BStr(name), Variant(uri));
    return S_OK;
}

HRESULT CModel::lookupExtension(const BStr& namespaceURI, IDispatch** extension)
{
    if (!extension) return E_POINTER;
    *extension = nullptr;
    if (namespaceURI.str() == engine_namespaces::kModelNamespace) {
        *extension = ComPtr<IDispatch>(htmlElement()).detach();
        return *extension ? S_OK : S_FALSE;
    }
    if (namespaceURI.str() != engine_namespaces::kScriptNamespace || !htmlElement()) return S_FALSE;
    ComPtr<IDispatch> document;
    htmlElement()->get_document(document.put());
    ComPtr<IHTMLDocument2> page = document.query<IHTMLDocument2>();
    if (!page || FAILED(page->get_Script(extension))) return S_FALSE;
    return *extension ? S_OK : S_FALSE;
}

HRESULT CModel::Snapshot(const BStr& channel, const BStr& argument, BStr* text)
{
    if (!text) return E_POINTER;
    *text = BStr("");
    if (channel.str() != page_report::kInstance) return S_OK;
    std::string xml;
    std::vector<ComPtr<IHTMLElement>> elements;
    std::vector<ComPtr<IXFormsInstance>> instances = InstanceChildren(&elements);
    if (instances.empty() && argument.isEmpty() && defaultInstance_) {
        BStr one;
        defaultInstance_->get_xml(&one);
        xml = one.str();
    }
    for (std::size_t index = 0; index < instances.size(); ++index) {
        const ComPtr<IHTMLElement>& element = elements[index];
        BStr id;
        ComPtr<IXMLDOMDocument> document = DocumentOf(instances[index].get());
        if (!argument.isEmpty() && (!element || FAILED(element->get_id(&id)) || id.str() != argument.str()))
            continue;
        if (!document) continue;
        BStr one;
        document->get_xml(&one);
        if (!xml.empty() && xml.back() != '\n') xml += '\n';
        xml += one.str();
    }
    *text = BStr(xml);
    return S_OK;
}

std::vector<CModel::ModelElement> CModel::ContextElementsOfPage()
{
    std::vector<ModelElement> elements;
    std::int32_t index = 0;
    element_lookup::ForEachElementOfPage(htmlElement(), [&](IHTMLElement* element) {
        ++index;
        ComPtr<IXFormsEvaluationContext> context =
            ComPtr<IHTMLElement>(element).query<IXFormsEvaluationContext>();
        if (!context) return;
        ComPtr<IDispatch> owner;
        if (FAILED(context->GetModel(owner.put())) ||
            !SameIdentity(owner.get(), static_cast<IXFormsModel*>(this)))
            return;
        elements.push_back({context, ComPtr<IHTMLElement>(element), index});
    });
    return elements;
}

std::vector<ComPtr<IXFormsModel>> CModel::ModelsOfPage()
{
    std::vector<ComPtr<IXFormsModel>> models;
    element_lookup::ForEachElementOfPage(htmlElement(), [&](IHTMLElement* element) {
        if (ComPtr<IXFormsModel> model = ComPtr<IHTMLElement>(element).query<IXFormsModel>())
            models.push_back(model);
    });
    return models;
}

template <class I>
std::vector<ComPtr<I>> CModel::ChildrenWith()
{
    std::vector<ComPtr<I>> found;
    ComPtr<IHTMLElementCollection> children;
    std::int32_t length = 0;
    if (!htmlElement() || FAILED(htmlElement()->get_children(children.put())) || !children ||
        FAILED(children->get_length(&length)))
        return found;
    for (std::int32_t index = 0; index < length; ++index) {
        ComPtr<IDispatch> child;
        children->item(Variant(index), child.put());
        if (ComPtr<I> behavior = child.query<I>()) found.push_back(behavior);
    }
    return found;
}

std::vector<ComPtr<IXFormsBind>> CModel::ChildBinds()
{
    std::vector<ComPtr<IXFormsBind>> binds;
    ComPtr<IHTMLElementCollection> children;
    std::int32_t length = 0;
    if (!htmlElement() || FAILED(htmlElement()->get_children(children.put())) || !children ||
        FAILED(children->get_length(&length)))
        return binds;
    for (std::int32_t index = 0; index < length; ++index) {
        ComPtr<IDispatch> child;
        children->item(Variant(index), child.put());
        if (ComPtr<IXFormsBind> bind = child.query<IXFormsBind>()) binds.push_back(bind);
    }
    return binds;
}

// The instance elements that are direct children of the model, in
// document order.
std::vector<ComPtr<IXFormsInstance>> CModel::InstanceChildren(std::vector<ComPtr<IHTMLElement>>* elements)
{
    std::vector<ComPtr<IXFormsInstance>> instances;
    ComPtr<IHTMLElementCollection> children;
    std::int32_t length = 0;
    if (!htmlElement() || FAILED(htmlElement()->get_children(children.put())) || !children ||
        FAILED(children->get_length(&length)))
        return instances;
    for (std::int32_t index = 0; index < length; ++index) {
        ComPtr<IDispatch> child;
        children->item(Variant(index), child.put());
        ComPtr<IXFormsInstance> instance = child.query<IXFormsInstance>();
        if (!instance) continue;
        instances.push_back(instance);
        if (elements) elements->push_back(child.query<IHTMLElement>());
    }
    return instances;
}

// The documents of the model's instances, or its default instance.
std::vector<ComPtr<IXMLDOMDocument>> CModel::InstanceDocuments()
{
    std::vector<ComPtr<IXMLDOMDocument>> documents;
    std::vector<ComPtr<IXFormsInstance>> instances = InstanceChildren();
    for (const ComPtr<IXFormsInstance>& instance : instances)
        if (ComPtr<IXMLDOMDocument> document = DocumentOf(instance.get())) documents.push_back(document);
    if (instances.empty() && defaultInstance_) documents.push_back(defaultInstance_);
    return documents;
}

// The engine's style sheet goes first, so that the page's own rules win
// over it.
void CModel::AddDefaultStyleSheet()
{
    ComPtr<IDispatch> documentObject;
    if (!htmlElement() || FAILED(htmlElement()->get_document(documentObject.put()))) return;
    ComPtr<IHTMLDocument2> document = documentObject.query<IHTMLDocument2>();
    if (!document) return;
    ComPtr<IDispatch> sheet;
    document->createStyleSheet(BStr(DefaultStyleSheetUrl()), 0, sheet.put());
}

HRESULT CModel::CreateRenderKey(IUnknown* tag, std::uint32_t* key)
{
    if (!key) return E_POINTER;
    *key = RenderingRegistry::kNoKey;
    ComPtr<IHTMLElement> element = ComPtr<IUnknown>(tag).query<IHTMLElement>();
    BStr tagName;
    if (!element || FAILED(element->get_tagName(&tagName))) return E_INVALIDARG;
    *key = renderings_.KeyOf(tagName.str());
    if (std::optional<std::string> appearance =
            element_lookup::GetAttributeValue(element.get(), "appearance")) {
        const std::uint32_t withAppearance = renderings_.KeyOf(tagName.str() + "@" + *appearance);
        if (withAppearance != RenderingRegistry::kNoKey) *key = withAppearance;
    }
    return S_OK;
}

std::string CModel::DatatypeTextOf(IUnknown* node)
{
    ComPtr<IXFormsSchemaCache> schemas;
    ComPtr<IUnknown> typeObject;
    if (!node || !graph_ || FAILED(graph_->get_SchemaHandler(schemas.put())) || !schemas ||
        schemas->GetNodeType(node, typeObject.put()) != S_OK)
        return {};
    ComPtr<ISchemaType> type = typeObject.query<ISchemaType>();
    BStr name;
    BStr namespaceURI;
    if (!type || FAILED(type->get_name(&name)) || FAILED(type->get_namespaceURI(&namespaceURI))) return {};
    return name.str() + "@" + namespaceURI.str();
}

// The exact type of the node, else the entry for any type; base types are
// not tried.
HRESULT CModel::CreateRendering(IUnknown* formControlHtml, std::uint32_t key, IUnknown* boundNode,
                                IXFormsControlRender** renderer)
{
    if (!renderer) return E_POINTER;
    *renderer = nullptr;
    ComPtr<IXFormsControl> control = ComPtr<IUnknown>(formControlHtml).query<IXFormsControl>();
    if (!control) return E_FAIL;
    const std::string datatype = DatatypeTextOf(boundNode);
    const RenderingRegistry::Rendering* rendering =
        datatype.empty() ? nullptr : renderings_.Find(key, datatype);
    if (!rendering) rendering = renderings_.Find(key, "");
    if (!rendering) return S_FALSE;
    std::uint32_t current = 0;
    control->get_rendering(&current);
    if (current == rendering->id) return S_FALSE;

    ComPtr<IHTMLElement> span;
    control->get_renderValueElement(span.put());
    ComPtr<IHTMLElement2> host = span.query<IHTMLElement2>();
    if (!host) return E_FAIL;
    ComPtr<IXFormsControlRender> previous;
    control->get_renderProxy(previous.put());
    if (previous) {
        previous->FireDetach();
        std::int32_t cookie = 0;
        previous->get_cookie(&cookie);
        VARIANT_BOOL removed = VARIANT_FALSE;
        host->removeBehavior(cookie, &removed);
        span->put_innerHTML(BStr(""));
    }
    lastCreatedRenderer_.reset();
    const Variant factory(ComPtr<IDispatch>(static_cast<IXFormsModel*>(this)));
    std::int32_t cookie = 0;
    if (FAILED(host->addBehavior(BStr(rendering->render), &factory, &cookie)) || !lastCreatedRenderer_)
        return E_FAIL;
    control->put_rendering(rendering->id);
    lastCreatedRenderer_->put_cookie(cookie);
    *renderer = lastCreatedRenderer_.detach();
    return S_OK;
}

// Render strings naming a script class ("js:") or a component file belong to
// custom controls, which this engine does not make.
HRESULT CModel::FindBehavior(const BStr&, const BStr& behaviorUrl, IElementBehaviorSite*,
                             IElementBehavior** behaviorOut)
{
    if (!behaviorOut) return E_POINTER;
    *behaviorOut = nullptr;
    std::optional<CLSID> clsid = Guid::parse(behaviorUrl.str());
    if (!clsid)
        return error_info::Fail(E_NOTIMPL, "No renderer for \"" + behaviorUrl.str() +
                                               "\": custom-control renderers are not available");
    ComPtr<IElementBehavior> behavior;
    HRESULT hr = CoCreateInstance(*clsid, nullptr, CLSCTX_ALL, IElementBehavior::iid,
                                  reinterpret_cast<void**>(behavior.put()));
    if (FAILED(hr) || !behavior) return FAILED(hr) ? hr : E_FAIL;
    lastCreatedRenderer_ = behavior.query<IXFormsControlRender>();
    *behaviorOut = behavior.detach();
    return S_OK;
}
