/*
 * Keeps an XForms element's evaluation context in step with its model: the node, size and position
 * come from resolving "bind" through the model or "ref" through the nearest same-model parent
 * context, at most once per model release cycle. DynamicChange drives that resolution and, when
 * the context moved, StaticChange rereads the node's readonly, relevant, required and valid states
 * from the dependency graph and rewrites the element's state class tokens. The element enters its
 * model's element table when the model is found and raises flags there so the model's refresh
 * visits it. Values are read and written through the graph, and a write makes the model
 * recalculate, revalidate and refresh.
 */
#include "engine/framework/XFormsContextBase.h"

#include "engine/expr/IVQXPathAnalyzer.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/StateClassTokens.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IMDGraph.h"
#include "engine/model/IXFormsModel.h"
#include "engine/model/IXFormsModelElements.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

namespace {

// The node list an evaluation handed back, or empty for any other value.
ComPtr<IXMLDOMNodeList> NodeListOf(const Variant& value)
{
    // Only a non-null dispatch value can hold a node list; strings, numbers and booleans an
    // evaluation hands back give empty.
    if (value.type() != VT_DISPATCH || !value.asDispatch()) return {};
    return ComPtr<IDispatch>(value.asDispatch()).query<IXMLDOMNodeList>();
}

}  // namespace

XFormsContextBase::XFormsContextBase() = default;
XFormsContextBase::~XFormsContextBase() = default;

// The model compiles the expression with this element as its host; without a model the call fails
// with E_FAIL.
HRESULT XFormsContextBase::CompileExpression(const BStr& expression, std::int32_t type, IUnknown** compiled)
{
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return E_FAIL;
    return owner->createExpression(expression, htmlElement(), type, compiled);
}

// The compiled expression is evaluated against the held context node, position and size; anything
// not of the engine's expression type, or a null output, gives E_INVALIDARG.
HRESULT XFormsContextBase::EvalExpression(IUnknown* expression, Variant* value)
{
    ComPtr<IVQXPathExpression> compiled = ComPtr<IUnknown>(expression).query<IVQXPathExpression>();
    if (!compiled || !value) return E_INVALIDARG;
    return compiled->evaluate(contextNode_.get(), static_cast<long>(contextPosition_),
                              static_cast<long>(contextSize_), value);
}

// The nearest enclosing context element of the same model, else the
// model's own context: elements of another model are passed over.
HRESULT XFormsContextBase::GetParentEvaluationContext(IXFormsEvaluationContext** context)
{
    if (!context) return E_POINTER;
    *context = nullptr;
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return E_FAIL;
    ComPtr<IXFormsEvaluationContext> parent;
    bool first = true;
    element_lookup::WalkXFormsElements(htmlElement(), [&](IHTMLElement* element) {
        // The walk starts at this element, and its first visit is skipped through std::exchange,
        // so the element is never its own parent.
        if (std::exchange(first, false)) return true;
        ComPtr<IXFormsEvaluationContext> candidate =
            ComPtr<IHTMLElement>(element).query<IXFormsEvaluationContext>();
        if (!candidate) return true;
        ComPtr<IDispatch> candidateModel;
        // A candidate whose model lookup fails is treated like one of another model and passed
        // over.
        if (FAILED(candidate->GetModel(candidateModel.put())) ||
            !SameIdentity(candidateModel.get(), owner.get()))
            return true;
        candidate->GetEvaluationContext(parent.put());
        // Returning false ends the walk at the first same-model candidate; if that candidate hands
        // back no context, the model's own context is used below.
        return false;
    });
    if (parent) {
        *context = parent.detach();
        return S_OK;
    }
    return owner->GetEvaluationContext(context);
}

// The context is brought up to date before it is handed out; an unbound element has no node of its
// own and hands out its parent's context instead of itself.
HRESULT XFormsContextBase::GetEvaluationContext(IXFormsEvaluationContext** context)
{
    if (!context) return E_POINTER;
    UpdateEvaluationContext();
    if (!isBound()) return GetParentEvaluationContext(context);
    *context = ComPtr<IXFormsEvaluationContext>(contextSelf()).detach();
    return S_OK;
}

// E_FAIL means "unchanged" here; only S_OK makes a static change follow.
HRESULT XFormsContextBase::UpdateEvaluationContext()
{
    // After the first evaluation the binding is resolved once per model release cycle: a call in
    // the cycle already seen returns without resolving. The first evaluation skips this check and
    // leaves releaseCycle_ as it is.
    if (!firstEvaluation_) {
        ComPtr<IXFormsModel> owner = model();
        std::uint32_t cycle = kUnknown;
        if (owner) owner->GetReleaseCycleID(&cycle);
        if (cycle == releaseCycle_) return E_FAIL;
        releaseCycle_ = cycle;
    }
    // Resolution starts from the held values, so an element with neither attribute keeps its
    // context and reports no change.
    ComPtr<IUnknown> node = contextNode_;
    std::uint32_t size = contextSize_;
    std::uint32_t position = contextPosition_;
    if (FAILED(ResolveSingleNodeBinding(&node, &size, &position))) {
        // A failed resolution clears the context to no node, size 0 and position 0.
        setContext(nullptr, 0, 0);
        return E_FAIL;
    }
    // Same node identity, size and position count as no change, even when ResolveSingleNodeBinding
    // reported the node's value as changed.
    if (SameIdentity(node.get(), contextNode_.get()) && size == contextSize_ && position == contextPosition_)
        return E_FAIL;
    setContext(node, size, position);
    return S_OK;
}

HRESULT XFormsContextBase::ResolveSingleNodeBinding(ComPtr<IUnknown>* node, std::uint32_t* size,
                                                    std::uint32_t* position)
{
    Variant nodeset;
    HRESULT status = S_OK;
    // bind takes precedence over ref when both are present.
    if (std::optional<std::string> bindId = attribute("bind")) {
        status = ResolveBindAttribute(*bindId, &nodeset);
        // A bind that resolves to something other than a node list gives no node, size 1 and
        // position 0, and returns at once.
        if (SUCCEEDED(status) && !NodeListOf(nodeset)) {
            node->reset();
            *size = 1;
            *position = 0;
            return status;
        }
    } else if (std::optional<std::string> ref = attribute("ref")) {
        status = ResolveRefAttribute(*ref, &nodeset);
    } else {
        // Neither attribute: success with the outputs untouched.
        return S_OK;
    }
    ComPtr<IXMLDOMNodeList> list = NodeListOf(nodeset);
    // A failed resolution, or a ref value that is no node list, returns the status with the
    // outputs untouched; in the second case that status is S_OK.
    if (FAILED(status) || !list) return status;
    long length = 0;
    list->get_length(&length);
    // An empty node-set gives no node, size 0 and position 0.
    if (length == 0) {
        node->reset();
        *size = 0;
        *position = 0;
        return status;
    }
    ComPtr<IXMLDOMNode> first;
    // Only the first node counts: a node-set of three nodes gives that first node, size 1 and
    // position 0. Its identity is kept so comparisons hold across interface pointers.
    list->get_item(0, first.put());
    *node = IdentityOf(first.get());
    *size = 1;
    *position = 0;
    // A new node reports the resolution status; for the node already held the graph decides, S_OK
    // when a value-changed event is due, else S_FALSE.
    if (!SameIdentity(node->get(), contextNode_.get())) return status;
    VARIANT_BOOL valueChanged = VARIANT_FALSE;
    if (ComPtr<IMDGraph> dependencies = graph())
        dependencies->shouldDispatchValueChanged(node->get(), &valueChanged);
    return IsTrue(valueChanged) ? S_OK : S_FALSE;
}

HRESULT XFormsContextBase::ResolveBindAttribute(const std::string& bindId, Variant* nodeset)
{
    std::uint32_t cookie = kUnknown;
    // The UI cookie is created on first need, so the model files this resolution under the
    // element's UI binding.
    getUICookie(&cookie);
    ComPtr<IXFormsModel> owner = model();
    HRESULT hr = owner ? owner->UpdateUIBindBinding(cookie, BStr(bindId), nodeset) : E_FAIL;
    // Any failure, a missing model included, raises a binding exception carrying the bind id
    // before the status is returned.
    if (FAILED(hr))
        xforms_exceptions::RaiseXFormsException(self(), htmlElement(), xforms_exceptions::kBindingException,
                                                111, {bindId});
    return hr;
}

HRESULT XFormsContextBase::ResolveRefAttribute(const std::string& ref, Variant* nodeset)
{
    ComPtr<IXFormsEvaluationContext> parent;
    HRESULT hr = GetParentEvaluationContext(parent.put());
    // Without a parent context there is nothing to evaluate ref against, so the call fails.
    if (FAILED(hr) || !parent) return FAILED(hr) ? hr : E_FAIL;
    // ref is compiled once and cached in compiledExpression_ until dropBinding or
    // putCompiledExpression replaces it.
    if (!compiledExpression_) {
        ComPtr<IXFormsModel> owner = model();
        hr = owner ? owner->createExpression(BStr(ref), htmlElement(), 0, compiledExpression_.put()) : E_FAIL;
        if (FAILED(hr) || !compiledExpression_) {
            // The cache is cleared on failure so the next resolution compiles again; each failed
            // attempt reports the XPath error.
            compiledExpression_.reset();
            xforms_exceptions::ReportXPathError(self(), htmlElement(), "ref", ref);
            return FAILED(hr) ? hr : E_FAIL;
        }
        // A new compiled expression can make getDynamicFlag read as dynamic, so the model is told.
        AnnounceFlags();
    }
    std::uint32_t cookie = kUnknown;
    getUICookie(&cookie);
    // The parent evaluates ref against its own context node, size and position, recorded under
    // this element's cookie.
    return parent->UpdateUIExpression(cookie, 0, compiledExpression_.get(), nodeset);
}

HRESULT XFormsContextBase::UpdateUIExpression(std::uint32_t cookie, std::int16_t type, IUnknown* expression,
                                              Variant* value)
{
    // A child may call this before this element has a UI binding of its own; one is created then,
    // and the release cycle is forgotten so this element's next UpdateEvaluationContext resolves
    // again.
    if (uiCookie_ == kUnknown) {
        std::uint32_t own = kUnknown;
        getUICookie(&own);
        releaseCycle_ = kUnknown;
    }
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return E_FAIL;
    // The model evaluates against this element's context and records the result under the caller's
    // cookie.
    return owner->UpdateUIBinding(cookie, type, expression, contextNode_.get(), contextSize_,
                                  contextPosition_, value);
}

// Bound means a bind or ref attribute is present at all, whatever its value.
HRESULT XFormsContextBase::IsBound(VARIANT_BOOL* bound)
{
    if (!bound) return E_POINTER;
    *bound = ToVariantBool(attribute("bind") || attribute("ref"));
    return S_OK;
}

bool XFormsContextBase::isBound()
{
    VARIANT_BOOL bound = VARIANT_FALSE;
    IsBound(&bound);
    return IsTrue(bound);
}

void XFormsContextBase::DispatchStateEvent(IMDGraph* dependencies,
                                           HRESULT (IMDGraph::*shouldDispatch)(IUnknown*, VARIANT_BOOL*),
                                           HRESULT (IMDGraph::*state)(IUnknown*, VARIANT_BOOL*),
                                           const char* whenTrue, const char* whenFalse)
{
    VARIANT_BOOL dispatch = VARIANT_FALSE;
    // Nothing is dispatched unless the graph says an event for this state is due on the node; the
    // event name then follows the state's current value.
    if (FAILED((dependencies->*shouldDispatch)(contextNode_.get(), &dispatch)) || !IsTrue(dispatch)) return;
    VARIANT_BOOL value = VARIANT_FALSE;
    (dependencies->*state)(contextNode_.get(), &value);
    DispatchXFormsEvent(htmlElement(), BStr(IsTrue(value) ? whenTrue : whenFalse), nullptr);
}

HRESULT XFormsContextBase::DispatchEvents()
{
    // Before document ready the call fails; without a context node or graph it succeeds and sends
    // nothing.
    if (!isReady()) return E_FAIL;
    if (!contextNode_) return S_OK;
    ComPtr<IMDGraph> dependencies = graph();
    if (!dependencies) return S_OK;
    // Events go out in this order: readonly, relevant, required, valid.
    DispatchStateEvent(dependencies.get(), &IMDGraph::shouldDispatchReadonly, &IMDGraph::isReadonly,
                       "xforms-readonly", "xforms-readwrite");
    DispatchStateEvent(dependencies.get(), &IMDGraph::shouldDispatchRelevant, &IMDGraph::isRelevant,
                       "xforms-enabled", "xforms-disabled");
    DispatchStateEvent(dependencies.get(), &IMDGraph::shouldDispatchRequired, &IMDGraph::isRequired,
                       "xforms-required", "xforms-optional");
    DispatchStateEvent(dependencies.get(), &IMDGraph::shouldDispatchValid, &IMDGraph::isValid, "xforms-valid",
                       "xforms-invalid");
    return S_OK;
}

HRESULT XFormsContextBase::StaticChange()
{
    // S_FALSE before document ready. Classes are rewritten only when the states were read, so a
    // missing graph leaves them as they are.
    if (!isReady()) return S_FALSE;
    HRESULT hr = ReadStateFlags();
    if (SUCCEEDED(hr)) RefreshStateClasses();
    return hr;
}

HRESULT XFormsContextBase::DynamicChange()
{
    if (!isReady()) return S_FALSE;
    // Only a moved context (S_OK) leads to StaticChange, except before the first document ready is
    // handled, when the states are read regardless.
    HRESULT hr = UpdateEvaluationContext();
    if (hr == S_OK || firstEvaluation_) StaticChange();
    return hr;
}

HRESULT XFormsContextBase::getStaticFlag(VARIANT_BOOL* flag)
{
    if (!flag) return E_POINTER;
    *flag = ToVariantBool(staticFlag_);
    return S_OK;
}

HRESULT XFormsContextBase::putStaticFlag(VARIANT_BOOL flag)
{
    // Raising the flag tells the model's element table; lowering it tells nothing.
    staticFlag_ = IsTrue(flag);
    if (staticFlag_) AnnounceFlags();
    return S_OK;
}

// An expression that calls now() reads as dynamic whatever the flag says.
HRESULT XFormsContextBase::getDynamicFlag(VARIANT_BOOL* flag)
{
    if (!flag) return E_POINTER;
    *flag = ToVariantBool(dynamicFlag_);
    // With the flag down, the compiled expression's analyzer may still turn the output to true.
    if (dynamicFlag_ || !compiledExpression_) return S_OK;
    if (ComPtr<IVQXPathAnalyzer> analyzer = compiledExpression_.query<IVQXPathAnalyzer>())
        analyzer->get_functionUsage(flag);
    return S_OK;
}

HRESULT XFormsContextBase::putDynamicFlag(VARIANT_BOOL flag)
{
    dynamicFlag_ = IsTrue(flag);
    if (dynamicFlag_) AnnounceFlags();
    return S_OK;
}

// Always false for this base.
HRESULT XFormsContextBase::getDescendentDependent(VARIANT_BOOL* dependent)
{
    if (!dependent) return E_POINTER;
    *dependent = VARIANT_FALSE;
    return S_OK;
}

HRESULT XFormsContextBase::getUICookie(std::uint32_t* cookie)
{
    if (!cookie) return E_POINTER;
    // Created lazily; if the model is missing or refuses, the output is kUnknown and the call
    // still succeeds.
    if (uiCookie_ == kUnknown) {
        ComPtr<IXFormsModel> owner = model();
        std::uint32_t created = kUnknown;
        if (owner && SUCCEEDED(owner->CreateUIBinding(htmlElement(), VARIANT_TRUE, &created)))
            uiCookie_ = created;
    }
    *cookie = uiCookie_;
    return S_OK;
}

HRESULT XFormsContextBase::getCompiledExpression(IUnknown** expression)
{
    // Only a null output pointer fails; with no expression held the call still gives S_OK.
    return ReturnInterface(compiledExpression_, expression) == E_POINTER ? E_POINTER : S_OK;
}

HRESULT XFormsContextBase::putCompiledExpression(IUnknown* expression)
{
    // Replacing the expression, even with null, announces the flags, since the dynamic reading
    // depends on it.
    compiledExpression_ = expression;
    AnnounceFlags();
    return S_OK;
}

HRESULT XFormsContextBase::IsReadonly(VARIANT_BOOL* readonly)
{
    if (!readonly) return E_POINTER;
    *readonly = ToVariantBool(readonly_);
    return S_OK;
}

HRESULT XFormsContextBase::IsRelevant(VARIANT_BOOL* relevant)
{
    if (!relevant) return E_POINTER;
    *relevant = ToVariantBool(relevant_);
    return S_OK;
}

HRESULT XFormsContextBase::IsRequired(VARIANT_BOOL* required)
{
    if (!required) return E_POINTER;
    *required = ToVariantBool(required_);
    return S_OK;
}

HRESULT XFormsContextBase::IsValid(VARIANT_BOOL* valid)
{
    if (!valid) return E_POINTER;
    *valid = ToVariantBool(valid_);
    return S_OK;
}

HRESULT XFormsContextBase::GetValue(Variant* value)
{
    if (!value) return E_POINTER;
    ComPtr<IMDGraph> dependencies = graph();
    if (!dependencies || !contextNode_) return E_FAIL;
    return dependencies->getNodeValue(contextNode_.get(), value);
}

// A value that differs from the node's is written through the graph, then
// the model is asked to run its cycle.
HRESULT XFormsContextBase::SetValue(const Variant& value)
{
    // Without a context node the write is dropped and reported as success.
    if (!contextNode_) return S_OK;
    ComPtr<IMDGraph> dependencies = graph();
    ComPtr<IXFormsModel> owner = model();
    if (!dependencies || !owner) return E_FAIL;
    Variant text;
    // A value that cannot become a string fails with DISP_E_TYPEMISMATCH before the node is
    // touched.
    if (FAILED(value.changeType(VT_BSTR, text))) return DISP_E_TYPEMISMATCH;
    Variant current;
    dependencies->getNodeValue(contextNode_.get(), &current);
    Variant currentText;
    current.changeType(VT_BSTR, currentText);
    const std::string& wanted = text.asString().str();
    // Values are compared as text: the number 5 and the string "5" are equal, so nothing is
    // written and no events follow.
    if (wanted == currentText.asString().str()) return S_OK;
    // A write the graph refuses (a readonly node) raises nothing.
    HRESULT hr = dependencies->setNodeValueAndMark(contextNode_.get(), text);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    // The three events go to the model in this order: recalculate, revalidate, refresh.
    for (const char* name : {"xforms-recalculate", "xforms-revalidate", "xforms-refresh"})
        DispatchXFormsEvent(owner.get(), BStr(name), nullptr);
    return S_OK;
}

HRESULT XFormsContextBase::getContextNode(IUnknown** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    // No node gives E_FAIL with a null output; otherwise the caller gets a new reference.
    if (!contextNode_) return E_FAIL;
    *node = ComPtr<IUnknown>(contextNode_).detach();
    return S_OK;
}

HRESULT XFormsContextBase::getContextSize(std::uint32_t* size)
{
    if (!size) return E_POINTER;
    *size = contextSize_;
    return S_OK;
}

HRESULT XFormsContextBase::getContextPosition(std::uint32_t* position)
{
    if (!position) return E_POINTER;
    *position = contextPosition_;
    return S_OK;
}

HRESULT XFormsContextBase::PreRelease()
{
    // The UI binding is released first, while the base still holds the element and model that
    // model() needs; the base then drops both.
    releaseUIBinding();
    return XFormsElementBase::PreRelease();
}

void XFormsContextBase::ResetBindingState()
{
    // Runs on InitBehavior: cycle and cookie are forgotten and both refresh flags go down, unlike
    // their values on construction.
    releaseCycle_ = kUnknown;
    uiCookie_ = kUnknown;
    staticFlag_ = false;
    dynamicFlag_ = false;
}

HRESULT XFormsContextBase::OnDocumentReady()
{
    setReady();
    // Any earlier XML Events registration is dropped and made again.
    UnRegister();
    Register();
    // Forgetting the cycle makes the coming resolution run even within the cycle last seen.
    releaseCycle_ = kUnknown;
    ComPtr<IXFormsModel> owner = model();
    if (owner) {
        VARIANT_BOOL constructed = VARIANT_FALSE;
        owner->IsConstructed(&constructed);
        // With a constructed model the context is resolved now; otherwise the dynamic flag is
        // raised so the model's refresh visits the element later.
        if (IsTrue(constructed))
            DynamicChange();
        else
            putDynamicFlag(VARIANT_TRUE);
    }
    // DynamicChange above still ran as a first evaluation; only afterwards is the flag cleared and
    // the state events dispatched, once.
    if (firstEvaluation_) {
        firstEvaluation_ = false;
        DispatchEvents();
    }
    return S_OK;
}

HRESULT XFormsContextBase::OnDetach()
{
    releaseUIBinding();
    return S_OK;
}

void XFormsContextBase::dropBinding()
{
    // Both flags go up and are announced so the next refresh binds the element again.
    compiledExpression_.reset();
    releaseUIBinding();
    staticFlag_ = true;
    dynamicFlag_ = true;
    AnnounceFlags();
}

// The element enters its model's table; the model is its own context and
// not an element of its own table.
void XFormsContextBase::OnModelFound()
{
    ComPtr<IXFormsModel> owner = model();
    // A held table means the element already entered it, so a later lookup does not attach it
    // twice.
    if (!owner || modelElements_ || SameIdentity(owner.get(), contextSelf())) return;
    modelElements_ = owner.query<IXFormsModelElements>();
    if (!modelElements_) return;
    // Once attached, any flag already raised is announced at once.
    modelElements_->AttachContextElement(contextSelf(), htmlElement());
    AnnounceFlags();
}

void XFormsContextBase::OnModelLost()
{
    // The table is moved out first, so modelElements_ is already empty while the detach runs.
    if (ComPtr<IXFormsModelElements> table = std::move(modelElements_))
        table->DetachContextElement(contextSelf());
}

void XFormsContextBase::AnnounceFlags()
{
    if (!modelElements_) return;
    VARIANT_BOOL dynamic = VARIANT_FALSE;
    getDynamicFlag(&dynamic);
    // The dynamic reading includes the compiled expression's function usage, not only
    // dynamicFlag_.
    if (staticFlag_ || IsTrue(dynamic)) modelElements_->FlagRaised(contextSelf());
}

void XFormsContextBase::releaseUIBinding()
{
    if (uiCookie_ == kUnknown) return;
    if (ComPtr<IXFormsModel> owner = model()) owner->ReleaseUIBinding(uiCookie_);
    // The cookie is forgotten even when there is no model to release it in.
    uiCookie_ = kUnknown;
}

HRESULT XFormsContextBase::RefreshStateClasses()
{
    // Unbound elements get no state classes.
    if (isBound() && htmlElement()) WriteStateClasses(htmlElement(), false);
    return S_OK;
}

HRESULT XFormsContextBase::ClearStateClasses(IHTMLElement* element)
{
    if (element) WriteStateClasses(element, true);
    return S_OK;
}

void XFormsContextBase::WriteStateClasses(IHTMLElement* element, bool strip)
{
    BStr className;
    if (FAILED(element->get_className(&className))) return;
    std::string classes = className.str();
    // The class text is written back only when a token changed.
    if (strip ? StripStateClasses(classes) : ApplyStateClasses(classes))
        element->put_className(BStr(classes));
}

bool XFormsContextBase::ApplyStateClasses(std::string& classes) const
{
    using namespace state_class_tokens;
    // Each Apply stands first in its ||, so all four pairs are applied even after one already
    // changed the text.
    bool changed = Apply(classes, kValid, valid_);
    changed = Apply(classes, kReadonly, readonly_) || changed;
    changed = Apply(classes, kRelevant, relevant_) || changed;
    return Apply(classes, kRequired, required_) || changed;
}

bool XFormsContextBase::StripStateClasses(std::string& classes) const
{
    using namespace state_class_tokens;
    // Same order as ApplyStateClasses; every Strip runs.
    bool changed = Strip(classes, kValid);
    changed = Strip(classes, kReadonly) || changed;
    changed = Strip(classes, kRelevant) || changed;
    return Strip(classes, kRequired) || changed;
}

// A calculated node counts as readonly; a bound element without a node is
// not relevant.
HRESULT XFormsContextBase::ReadStateFlags()
{
    if (!contextNode_) {
        // A bound element without a node becomes not relevant, readwrite, optional and valid; an
        // unbound one keeps its states.
        if (isBound()) {
            relevant_ = false;
            readonly_ = false;
            required_ = false;
            valid_ = true;
        }
        return S_OK;
    }
    ComPtr<IMDGraph> dependencies = graph();
    if (!dependencies) return E_FAIL;
    VARIANT_BOOL state = VARIANT_FALSE;
    dependencies->isReadonly(contextNode_.get(), &state);
    // Readonly when the graph says so or the node has a calculate.
    if (!IsTrue(state)) dependencies->hasCalculate(contextNode_.get(), &state);
    readonly_ = IsTrue(state);
    dependencies->isRelevant(contextNode_.get(), &state);
    relevant_ = IsTrue(state);
    dependencies->isRequired(contextNode_.get(), &state);
    required_ = IsTrue(state);
    dependencies->isValid(contextNode_.get(), &state);
    valid_ = IsTrue(state);
    return S_OK;
}

ComPtr<IMDGraph> XFormsContextBase::graph()
{
    ComPtr<IXFormsModel> owner = model();
    ComPtr<IUnknown> graphObject;
    // Empty when there is no model or the model gives no graph.
    if (!owner || FAILED(owner->GetGraph(graphObject.put()))) return {};
    return graphObject.query<IMDGraph>();
}

void XFormsContextBase::setContext(ComPtr<IUnknown> node, std::uint32_t size, std::uint32_t position)
{
    contextNode_ = std::move(node);
    contextSize_ = size;
    contextPosition_ = position;
}
