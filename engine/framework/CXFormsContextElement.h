#pragma once
#include <vector>

#include "engine/framework/ElementScriptMembers.h"
#include "engine/framework/IDOMEventListener.h"
#include "engine/framework/XFormsContextBase.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// An element behaviour of the context kind: Derived's primary interface
// (derived from IXFormsEvaluationContext), the behaviour and listener
// interfaces, and the More interfaces Derived adds. Every call of the shared
// interfaces goes to XFormsContextBase; Derived lists its by-name members
// in Members(), starting from ElementMembers().
template <class Derived, class Primary, class... More>
class CXFormsContextElement
    : public DispatchObject<Derived, ComObject<Primary, IElementBehavior, IDOMEventListener, More...>>,
      public XFormsContextBase {
public:
    using Table = DispatchTable<Derived>;

    // IElementBehavior
    HRESULT Init(IElementBehaviorSite* site) override { return InitBehavior(site); }
    HRESULT Notify(std::int32_t event, Variant*) override { return NotifyBehavior(event); }
    HRESULT Detach() override { return DetachBehavior(); }

    // IDOMEventListener
    HRESULT handleEvent(IDOMEventObject* event) override { return HandleEvent(event); }

    // IDOMEventTarget
    HRESULT addEventListener(const BStr& type, IDOMEventListener* listener, VARIANT_BOOL useCapture) override
    {
        return AddEventListener(type, listener, useCapture);
    }
    HRESULT removeEventListener(const BStr& type, IDOMEventListener* listener,
                                VARIANT_BOOL useCapture) override
    {
        return RemoveEventListener(type, listener, useCapture);
    }
    HRESULT dispatchEvent(IDOMEventObject* event, VARIANT_BOOL* defaultAllowed) override
    {
        return DispatchEventEx(htmlElement(), event, defaultAllowed);
    }
    HRESULT dispatchEventEx(IDispatch* source, IDOMEventObject* event, VARIANT_BOOL* defaultAllowed) override
    {
        return DispatchEventEx(source, event, defaultAllowed);
    }

    // IXFormsElement
    HRESULT GetModel(IDispatch** model) override { return XFormsElementBase::GetModel(model); }
    HRESULT Refresh() override { return S_OK; }
    HRESULT createEvent(const BStr& type, IDOMEventObject** event) override
    {
        return CreateEvent(type, event);
    }
    HRESULT PreRelease() override { return XFormsContextBase::PreRelease(); }
    HRESULT Register() override { return XFormsContextBase::Register(); }
    HRESULT UnRegister() override { return XFormsContextBase::UnRegister(); }

    // IXFormsEvaluationContext
    HRESULT CompileExpression(const BStr& expression, std::int32_t type, IUnknown** compiled) override
    {
        return XFormsContextBase::CompileExpression(expression, type, compiled);
    }
    HRESULT EvalExpression(IUnknown* expression, Variant* value) override
    {
        return XFormsContextBase::EvalExpression(expression, value);
    }
    HRESULT GetParentEvaluationContext(IXFormsEvaluationContext** context) override
    {
        return XFormsContextBase::GetParentEvaluationContext(context);
    }
    HRESULT GetEvaluationContext(IXFormsEvaluationContext** context) override
    {
        return XFormsContextBase::GetEvaluationContext(context);
    }
    HRESULT UpdateEvaluationContext() override { return XFormsContextBase::UpdateEvaluationContext(); }
    HRESULT UpdateUIExpression(std::uint32_t cookie, std::int16_t type, IUnknown* expression,
                               Variant* value) override
    {
        return XFormsContextBase::UpdateUIExpression(cookie, type, expression, value);
    }
    HRESULT IsBound(VARIANT_BOOL* bound) override { return XFormsContextBase::IsBound(bound); }
    HRESULT DispatchEvents() override { return XFormsContextBase::DispatchEvents(); }
    HRESULT StaticChange() override { return XFormsContextBase::StaticChange(); }
    HRESULT DynamicChange() override { return XFormsContextBase::DynamicChange(); }
    HRESULT get_staticFlag(VARIANT_BOOL* flag) override { return getStaticFlag(flag); }
    HRESULT put_staticFlag(VARIANT_BOOL flag) override { return putStaticFlag(flag); }
    HRESULT get_dynamicFlag(VARIANT_BOOL* flag) override { return getDynamicFlag(flag); }
    HRESULT put_dynamicFlag(VARIANT_BOOL flag) override { return putDynamicFlag(flag); }
    HRESULT get_descendentDependent(VARIANT_BOOL* dependent) override
    {
        return getDescendentDependent(dependent);
    }
    HRESULT get_UICookie(std::uint32_t* cookie) override { return getUICookie(cookie); }
    HRESULT get_compiledExpression(IUnknown** expression) override
    {
        return getCompiledExpression(expression);
    }
    HRESULT put_compiledExpression(IUnknown* expression) override
    {
        return putCompiledExpression(expression);
    }
    HRESULT isReadonly(VARIANT_BOOL* readonly) override { return IsReadonly(readonly); }
    HRESULT isRelevant(VARIANT_BOOL* relevant) override { return IsRelevant(relevant); }
    HRESULT isRequired(VARIANT_BOOL* required) override { return IsRequired(required); }
    HRESULT isValid(VARIANT_BOOL* valid) override { return IsValid(valid); }
    HRESULT getValue(Variant* value) override { return GetValue(value); }
    HRESULT setValue(const Variant& value) override { return SetValue(value); }
    HRESULT get_contextNode(IUnknown** node) override { return getContextNode(node); }
    HRESULT get_contextsize(std::uint32_t* size) override { return getContextSize(size); }
    HRESULT get_contextPosition(std::uint32_t* position) override { return getContextPosition(position); }

protected:
    IXFormsEvaluationContext* contextSelf() override { return static_cast<Primary*>(this); }

    // The members page script reaches on every context element: those of
    // every element, and the bound value.
    static std::vector<typename Table::Member> ElementMembers()
    {
        using dispatch::Getter;
        using dispatch::Method;
        std::vector<typename Table::Member> members = ElementScriptMembers<Derived>();
        members.insert(members.end(),
                       {
                           {7, "getValue", Method(&IXFormsEvaluationContext::getValue)},
                           {8, "setValue", Method(&IXFormsEvaluationContext::setValue)},
                           {9, "contextNode", Getter(&IXFormsEvaluationContext::get_contextNode)},
                       });
        return members;
    }
};
