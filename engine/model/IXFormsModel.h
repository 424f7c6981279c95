#pragma once
#include <cstdint>

#include "engine/framework/IXFormsEvaluationContext.h"

struct IHTMLElement;
struct IXFormsControlRender;
struct IXFormsIndex;

// The model element: its instance data, its processing cycle and the
// services the elements bound to it use.
struct IXFormsModel : IXFormsEvaluationContext {
    static constexpr IID iid{0x46c7fba0, 0x3cb6, 0x406c, {0x88, 0x14, 0x32, 0x6f, 0xfa, 0x60, 0xb7, 0xe1}};
    using Base = IXFormsEvaluationContext;

    // The document of this model's instance of that id; null otherwise.
    virtual HRESULT getInstanceDocument(const BStr& instanceId, IDispatch** document) = 0;
    // The processing cycle; E_FAIL once the model is halted.
    virtual HRESULT rebuild() = 0;
    virtual HRESULT recalculate() = 0;
    virtual HRESULT revalidate() = 0;
    // The model's Refresh (script's "refresh"); the element's own Refresh,
    // which the model sends to its elements, stays a separate member.
    virtual HRESULT RefreshModel() = 0;
    virtual HRESULT Reset() = 0;
    using IXFormsEvaluationContext::EvalExpression;
    virtual HRESULT EvalExpression(const BStr& expression, IUnknown* contextNode, std::uint32_t resultType,
                                   IDispatch* namespaceContext, std::uint32_t contextSize,
                                   std::uint32_t contextPosition, Variant* result) = 0;
    // Every expression of the engine is an analyzer compiled here, with the
    // namespace declarations in scope at nsresolver.
    virtual HRESULT createExpression(const BStr& expression, IHTMLElement* nsresolver, std::int32_t type,
                                     IUnknown** compiled) = 0;
    virtual HRESULT CreateMIPExpression(const BStr& expression, IHTMLElement* nsresolver, std::int32_t type,
                                        IUnknown** compiled) = 0;
    virtual HRESULT GetGraph(IUnknown** graph) = 0;
    virtual HRESULT IsConstructed(VARIANT_BOOL* constructed) = 0;
    // push true opens a deferred update, false closes it; closing the
    // outermost one runs what was asked for meanwhile.
    virtual HRESULT DeferredAction(VARIANT_BOOL push) = 0;
    // Asks for the operations of the cycle a change of instance data needs
    // (kRebuild | kRecalculate | kRevalidate | kRefresh): their events are
    // dispatched at the model at once, or, inside a deferred update, when
    // the outermost one closes.
    static constexpr std::uint32_t kRebuild = 1;
    static constexpr std::uint32_t kRecalculate = 2;
    static constexpr std::uint32_t kRevalidate = 4;
    static constexpr std::uint32_t kRefresh = 8;
    virtual HRESULT RequestUpdates(std::uint32_t operations) = 0;
    virtual HRESULT LoadSchemas() = 0;
    virtual HRESULT getDefaultInstance(IDispatch** document) = 0;
    virtual HRESULT get_schemas(IDispatch** schemas) = 0;
    // For the index() function: 0 for a repeat id nobody registered.
    virtual HRESULT GetIndex(const Variant& repeatId, std::int32_t* index) = 0;
    // For the instance() function: the root element of the instance, or an
    // empty node-set.
    virtual HRESULT GetInstance(const Variant& instanceId, IDispatch** root) = 0;
    // For the event() function: the current event's context information.
    virtual HRESULT GetEventInfo(const Variant& property, IDispatch** node) = 0;
    virtual HRESULT GetIndexObject(const BStr& repeatId, IXFormsIndex** index) = 0;
    virtual HRESULT AddIndexObject(const BStr& repeatId, IXFormsIndex** index) = 0;
    virtual HRESULT ReleaseIndexObject(const BStr& repeatId) = 0;
    virtual HRESULT IndexChanged() = 0;
    virtual HRESULT GetReleaseCycleID(std::uint32_t* cycle) = 0;
    virtual HRESULT CreateUIBinding(IUnknown* context, VARIANT_BOOL parentDependent,
                                    std::uint32_t* cookie) = 0;
    virtual HRESULT ReleaseUIBinding(std::uint32_t cookie) = 0;
    virtual HRESULT UpdateUIBinding(std::uint32_t cookie, std::int16_t type, IUnknown* expression,
                                    IUnknown* contextNode, std::uint32_t contextSize,
                                    std::uint32_t contextPosition, Variant* result) = 0;
    virtual HRESULT UpdateUIBindBinding(std::uint32_t cookie, const BStr& bindId, Variant* result) = 0;
    // The rendering registry's key for a control's HTML element: its tag
    // name, or tag name "@" appearance when that is known; 0xFFFFFFFF when
    // neither is.
    virtual HRESULT CreateRenderKey(IUnknown* tag, std::uint32_t* key) = 0;
    // Attaches the renderer the key and the bound node's datatype call for to
    // the control's render value element, replacing its previous one; S_FALSE
    // when there is none or the control has it already.
    virtual HRESULT CreateRendering(IUnknown* formControlHtml, std::uint32_t key, IUnknown* boundNode,
                                    IXFormsControlRender** renderer) = 0;
    // The error page's window reports back to the model that opened it.
    virtual HRESULT put_errorDialog(IDispatch* window) = 0;

protected:
    ~IXFormsModel() = default;
};
