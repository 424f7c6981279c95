#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/errors/ModelErrorWindow.h"
#include "engine/expr/IVQXPathNSResolver.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/model/IXFormsModel.h"
#include "engine/model/IXFormsModelElements.h"
#include "engine/model/RenderingRegistry.h"
#include "engine/model/UIBindingTable.h"
#include "engine/render/IXFormsControlRender.h"
#include "platform/browser/IElementBehaviorFactory.h"
#include "platform/browser/IPageDiagnostics.h"
#include "platform/com/Guid.h"

struct IEnumUnknown;
struct IXFormsBind;
struct IXFormsInstance;
struct IXFormsSchemaWrapper;
struct IMDGraph;
struct IXMLDOMDocument;

inline constexpr CLSID CLSID_Model{
    0x0bd45c89, 0x3217, 0x4c3f, {0xb6, 0xe6, 0x87, 0xf9, 0x0e, 0x1a, 0xd3, 0xd8}};
inline constexpr const char* kModelProgId = "formcore.Model";

// The model element: owns the dependency graph over its instance data,
// runs the processing cycle (construction, rebuild, recalculate,
// revalidate, refresh, reset) as the default actions of its events, keeps
// the UI bindings that tell it whom to refresh, and compiles and evaluates
// the expressions of every element bound to it. It is also the namespace
// resolver of those expressions and the extension object through which
// instance(), index() and event() reach it.
class CModel : public CXFormsContextElement<CModel, IXFormsModel, IVQXPathNSResolver, IDiagnosticSource,
                                            IElementBehaviorFactory, IXFormsModelElements> {
public:
    static const Table& Members();

    CModel();

    // IXFormsModel
    HRESULT getInstanceDocument(const BStr& instanceId, IDispatch** document) override;
    HRESULT rebuild() override;
    HRESULT recalculate() override;
    HRESULT revalidate() override;
    HRESULT RefreshModel() override;
    HRESULT Reset() override;
    using CXFormsContextElement::EvalExpression;
    HRESULT EvalExpression(const BStr& expression, IUnknown* contextNode, std::uint32_t resultType,
                           IDispatch* namespaceContext, std::uint32_t contextSize,
                           std::uint32_t contextPosition, Variant* result) override;
    HRESULT createExpression(const BStr& expression, IHTMLElement* nsresolver, std::int32_t type,
                             IUnknown** compiled) override;
    HRESULT CreateMIPExpression(const BStr& expression, IHTMLElement* nsresolver, std::int32_t type,
                                IUnknown** compiled) override;
    HRESULT GetGraph(IUnknown** graph) override;
    HRESULT IsConstructed(VARIANT_BOOL* constructed) override;
    HRESULT DeferredAction(VARIANT_BOOL push) override;
    HRESULT RequestUpdates(std::uint32_t operations) override;
    HRESULT LoadSchemas() override;
    HRESULT getDefaultInstance(IDispatch** document) override;
    HRESULT get_schemas(IDispatch** schemas) override;
    HRESULT GetIndex(const Variant& repeatId, std::int32_t* index) override;
    HRESULT GetInstance(const Variant& instanceId, IDispatch** root) override;
    HRESULT GetEventInfo(const Variant& property, IDispatch** node) override;
    HRESULT GetIndexObject(const BStr& repeatId, IXFormsIndex** index) override;
    HRESULT AddIndexObject(const BStr& repeatId, IXFormsIndex** index) override;
    HRESULT ReleaseIndexObject(const BStr& repeatId) override;
    HRESULT IndexChanged() override;
    HRESULT GetReleaseCycleID(std::uint32_t* cycle) override;
    HRESULT CreateUIBinding(IUnknown* context, VARIANT_BOOL parentDependent, std::uint32_t* cookie) override;
    HRESULT ReleaseUIBinding(std::uint32_t cookie) override;
    HRESULT UpdateUIBinding(std::uint32_t cookie, std::int16_t type, IUnknown* expression,
                            IUnknown* contextNode, std::uint32_t contextSize, std::uint32_t contextPosition,
                            Variant* result) override;
    HRESULT UpdateUIBindBinding(std::uint32_t cookie, const BStr& bindId, Variant* result) override;
    HRESULT CreateRenderKey(IUnknown* tag, std::uint32_t* key) override;
    HRESULT CreateRendering(IUnknown* formControlHtml, std::uint32_t key, IUnknown* boundNode,
                            IXFormsControlRender** renderer) override;

    // IElementBehaviorFactory: the model makes the renderers of its controls
    // from their render strings (a class id).
    HRESULT FindBehavior(const BStr& behavior, const BStr& behaviorUrl, IElementBehaviorSite* site,
                         IElementBehavior** behaviorOut) override;
    HRESULT put_errorDialog(IDispatch* window) override;

    // The model is its elements' context, and its own.
    HRESULT GetEvaluationContext(IXFormsEvaluationContext** context) override;

    // IVQXPathNSResolver
    HRESULT lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI) override;
    HRESULT attachAllNamespaces(IUnknown* xmlElement) override;
    HRESULT lookupExtension(const BStr& namespaceURI, IDispatch** extension) override;

    // The renderer choices of the model's controls, read from the renders
    // table when the model is made and extended by the page's configurations.
    RenderingRegistry& renderings() { return renderings_; }

    // IXFormsModelElements
    HRESULT AttachContextElement(IXFormsEvaluationContext* element, IHTMLElement* html) override;
    HRESULT DetachContextElement(IXFormsEvaluationContext* element) override;
    HRESULT FlagRaised(IXFormsEvaluationContext* element) override;
    HRESULT ShownValueChanged(IHTMLElement* html) override;
    HRESULT GetRepeats(std::vector<ComPtr<IXFormsRepeat>>* repeats) override;

    // IDiagnosticSource: the instance documents, as XML.
    HRESULT Snapshot(const BStr& channel, const BStr& argument, BStr* text) override;

    // A listener that changes data on every refresh must not keep the
    // model busy for ever: after this many passes of the pending-action loop
    // the model stops with a compute exception.
    static constexpr int kMaxPendingPasses = 100;

protected:
    ~CModel() override;

    HRESULT OnDocumentReady() override;
    HRESULT OnDetach() override;
    HRESULT RunDefaultAction(const BStr& type, IDOMEventObject* event) override;

private:
    void CheckRequiredFunctions();
    struct IndexEntry {
        int references = 0;
        ComPtr<IXFormsIndex> index;
    };

    // A context element of the model: its behaviour, its HTML element and
    // its place in document order (the page's source index) when the
    // refresh read it.
    struct ModelElement {
        ComPtr<IXFormsEvaluationContext> context;
        ComPtr<IHTMLElement> html;
        std::int32_t index;
    };
    // An element of the model's table (keyed by the identity of its
    // behaviour).
    struct TableEntry {
        ComPtr<IXFormsEvaluationContext> context;
        ComPtr<IHTMLElement> html;
    };
    using ElementKey = IUnknown*;

    void Construct();
    void RegisterDescendantListeners();
    void ConstructDone();
    void CreateDefaultInstance();
    void AddElementsForDefaultInstance(const std::vector<ModelElement>& elements);
    void ProcessPendingActions();
    void RequestAction(int& pending);
    void DispatchUpdateEvents(std::uint32_t operations);
    void HaltWithException(IDOMEventObject* event);
    void ForgetIndexObjects();
    void FullRefresh();
    void IncrementalRefresh(const std::vector<ComPtr<IUnknown>>& changed);
    void DynamicPass();
    void DynamicVisit(const ModelElement& element, std::unordered_set<ElementKey>& visited);
    void StaticPass();
    std::vector<ModelElement> DeferredInClosingOrder(std::vector<ModelElement> touched);
    bool DependentInsideAfter(const ModelElement& outer, const ModelElement& inner);
    // The elements of the table among `keys` that are in the page, in
    // document order.
    std::vector<ModelElement> InDocumentOrder(const std::unordered_set<ElementKey>& keys);
    // The elements of the table inside `element`, in document order.
    std::vector<ModelElement> ElementsInside(IHTMLElement* element);
    // The table's entry of the behaviour of an HTML element; null when the
    // element is not in the table.
    const TableEntry* EntryOfHtml(IHTMLElement* element) const;
    static bool IsDependent(IXFormsEvaluationContext* element);
    // The entry with its place in document order as the page has it now.
    static ModelElement InPlace(const TableEntry& entry);
    void RegisterExpression(IUnknown* expression);
    void ReportOnPage();
    void AddDefaultStyleSheet();
    // The datatype text of a node's type ("name@namespace"), empty when
    // it has none.
    std::string DatatypeTextOf(IUnknown* node);
    // The context elements of the page whose model this is, in document
    // order, found by a walk of the whole page (at construction; the
    // refresh reads the element table).
    std::vector<ModelElement> ContextElementsOfPage();
    // The models of the page, in document order.
    std::vector<ComPtr<IXFormsModel>> ModelsOfPage();
    std::vector<ComPtr<IXFormsBind>> ChildBinds();
    // The children of the model's element whose behaviour answers for I, in document order.
    template <class I>
    std::vector<ComPtr<I>> ChildrenWith();
    void AddSchema(IDispatch* schemas, IXMLDOMDocument* schema);
    void ReadCustomControlConfigurations();
    ComPtr<IXMLDOMDocument> InlineSchemaNamed(const std::string& id);
    // The instance children in document order (and their HTML elements).
    std::vector<ComPtr<IXFormsInstance>> InstanceChildren(
        std::vector<ComPtr<IHTMLElement>>* elements = nullptr);
    std::vector<ComPtr<IXMLDOMDocument>> InstanceDocuments();

    ComPtr<IMDGraph> graph_;
    ComPtr<IXMLDOMDocument> defaultInstance_;
    ComPtr<IHTMLElement> namespaceElement_;
    std::vector<ComPtr<IUnknown>> changedNodes_;
    ModelErrorWindow errorWindow_;
    UIBindingTable uiBindings_;
    RenderingRegistry renderings_;
    // The renderer FindBehavior made last, until CreateRendering hands it on.
    ComPtr<IXFormsControlRender> lastCreatedRenderer_;
    std::map<std::string, IndexEntry> indexObjects_;
    // The element table: every context element bound to the model, by the
    // identity of its behaviour, and the same keys by the identity of their
    // HTML elements.
    std::unordered_map<ElementKey, TableEntry> elements_;
    std::unordered_map<ElementKey, ElementKey> keysByHtml_;
    // The keys of the table's repeats, which the index adjustments read.
    std::unordered_set<ElementKey> repeats_;
    // The elements whose refresh flags may be up: every element with a flag
    // up is among them (some here may have had theirs cleared since).
    std::unordered_set<ElementKey> flagged_;
    bool constructed_ = false;
    std::uint32_t releaseCycle_ = 0;
    int deferredDepth_ = 0;
    // The operations asked for inside the deferred update (RequestUpdates).
    std::uint32_t deferredUpdates_ = 0;
    int recalculatePending_ = 0;
    int revalidatePending_ = 0;
    int refreshPending_ = 0;
    int rebuildPending_ = 0;
    bool processing_ = false;
    bool computing_ = false;  // the graph rebuilds or recalculates
    bool rebuilt_ = false;
    bool halted_ = false;
    bool usesIndex_ = false;
    std::int32_t reportCookie_ = 0;
};
