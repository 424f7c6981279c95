#pragma once
#include <cstdint>
#include <string>

#include "engine/framework/IXFormsEvaluationContext.h"
#include "engine/framework/XFormsElementBase.h"

struct IMDGraph;
struct IXFormsModelElements;

// What an element that binds to instance data keeps and does besides the
// common part: its evaluation context (node, size, position), its binding
// expression, its UI binding in the model, the model item property states
// of its node and the flags the model's refresh reads and writes.
class XFormsContextBase : public XFormsElementBase {
public:
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

protected:
    XFormsContextBase();
    ~XFormsContextBase() override;

    IXFormsElement* self() override { return contextSelf(); }
    virtual IXFormsEvaluationContext* contextSelf() = 0;

    // Members of the evaluation context, in the interface's order.
    virtual HRESULT CompileExpression(const BStr& expression, std::int32_t type, IUnknown** compiled);
    virtual HRESULT EvalExpression(IUnknown* expression, Variant* value);
    virtual HRESULT GetParentEvaluationContext(IXFormsEvaluationContext** context);
    virtual HRESULT GetEvaluationContext(IXFormsEvaluationContext** context);
    virtual HRESULT UpdateEvaluationContext();
    virtual HRESULT UpdateUIExpression(std::uint32_t cookie, std::int16_t type, IUnknown* expression,
                                       Variant* value);
    virtual HRESULT IsBound(VARIANT_BOOL* bound);
    virtual HRESULT DispatchEvents();
    virtual HRESULT StaticChange();
    virtual HRESULT DynamicChange();
    HRESULT getStaticFlag(VARIANT_BOOL* flag);
    HRESULT putStaticFlag(VARIANT_BOOL flag);
    HRESULT getDynamicFlag(VARIANT_BOOL* flag);
    HRESULT putDynamicFlag(VARIANT_BOOL flag);
    virtual HRESULT getDescendentDependent(VARIANT_BOOL* dependent);
    HRESULT getUICookie(std::uint32_t* cookie);
    HRESULT getCompiledExpression(IUnknown** expression);
    HRESULT putCompiledExpression(IUnknown* expression);
    HRESULT IsReadonly(VARIANT_BOOL* readonly);
    HRESULT IsRelevant(VARIANT_BOOL* relevant);
    HRESULT IsRequired(VARIANT_BOOL* required);
    HRESULT IsValid(VARIANT_BOOL* valid);
    HRESULT GetValue(Variant* value);
    virtual HRESULT SetValue(const Variant& value);
    HRESULT getContextNode(IUnknown** node);
    HRESULT getContextSize(std::uint32_t* size);
    HRESULT getContextPosition(std::uint32_t* position);

    // Internal operations.
    HRESULT PreRelease() override;
    void ResetBindingState() override;
    HRESULT OnDocumentReady() override;
    HRESULT OnDetach() override;
    void OnModelFound() override;
    void OnModelLost() override;
    virtual HRESULT RefreshStateClasses();
    virtual HRESULT ReadStateFlags();
    HRESULT ClearStateClasses(IHTMLElement* element);
    virtual bool ApplyStateClasses(std::string& classes) const;
    virtual bool StripStateClasses(std::string& classes) const;

    // The binding of "bind" or "ref": the first node of the node-set,
    // size 1 and position 0 (none, 0 and 0 for an empty one); S_FALSE when
    // the node is the one already held and its value did not change.
    HRESULT ResolveSingleNodeBinding(ComPtr<IUnknown>* node, std::uint32_t* size, std::uint32_t* position);

    // The model's dependency graph; empty without a model.
    ComPtr<IMDGraph> graph();
    void setContext(ComPtr<IUnknown> node, std::uint32_t size, std::uint32_t position);
    void releaseUIBinding();
    IUnknown* contextNode() const { return contextNode_.get(); }
    bool isBound();
    // True until the element's first document ready has been handled.
    bool isFirstEvaluation() const { return firstEvaluation_; }
    // Forgets the compiled binding expression and the UI binding, so that the
    // next refresh binds the element afresh.
    void dropBinding();
    // The next UpdateEvaluationContext resolves the binding again, even in
    // the release cycle it last resolved it in.
    void resetReleaseCycle() { releaseCycle_ = kUnknown; }

private:
    HRESULT ResolveBindAttribute(const std::string& bindId, Variant* nodeset);
    HRESULT ResolveRefAttribute(const std::string& ref, Variant* nodeset);
    void WriteStateClasses(IHTMLElement* element, bool strip);
    // Tells the model when a refresh flag of the element is up, so that its
    // next incremental refresh visits the element.
    void AnnounceFlags();
    void DispatchStateEvent(IMDGraph* graph, HRESULT (IMDGraph::*shouldDispatch)(IUnknown*, VARIANT_BOOL*),
                            HRESULT (IMDGraph::*state)(IUnknown*, VARIANT_BOOL*), const char* whenTrue,
                            const char* whenFalse);

    // The model's element table the element entered (its model's), until
    // it lets go of the model.
    ComPtr<IXFormsModelElements> modelElements_;
    ComPtr<IUnknown> contextNode_;
    ComPtr<IUnknown> compiledExpression_;
    std::uint32_t contextSize_ = 0;
    std::uint32_t contextPosition_ = 0;
    std::uint32_t releaseCycle_ = kUnknown;
    std::uint32_t uiCookie_ = kUnknown;
    bool staticFlag_ = true;
    bool dynamicFlag_ = true;
    bool readonly_ = false;
    bool relevant_ = true;
    bool valid_ = true;
    bool required_ = false;
    bool firstEvaluation_ = true;
};
