/*
 * A forwarding layer: each COM entry point hands its call to State. Calls to helpers with other
 * names use this-> because State is a dependent base. Its members are found only when the template
 * is instantiated, so an unqualified name would not compile. Calls whose name matches the
 * override's own are qualified with State::. An unqualified call would find this override first
 * and recurse into itself.
 */
#pragma once
#include <vector>

#include "engine/framework/ElementScriptMembers.h"
#include "engine/framework/IDOMEventListener.h"
#include "engine/framework/XFormsContextBase.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// An element behaviour of the context kind over the state class State
// (XFormsContextBase or a class derived from it): Derived's primary
// interface (derived from IXFormsEvaluationContext), the behaviour and
// listener interfaces, and the More interfaces Derived adds. Every call of
// the shared interfaces goes to State; Derived lists its by-name members in
// Members(), starting from ElementMembers().
template <class State, class Derived, class Primary, class... More>
class CXFormsContextElementOver
    : public DispatchObject<Derived, ComObject<Primary, IElementBehavior, IDOMEventListener, More...>>,
      public State {
public:
    using Table = DispatchTable<Derived>;

    // IElementBehavior
    HRESULT Init(IElementBehaviorSite* site) override { return this->InitBehavior(site); }
    // The Variant argument is dropped; State sees only the notification code.
    HRESULT Notify(std::int32_t event, Variant*) override { return this->NotifyBehavior(event); }
    HRESULT Detach() override { return this->DetachBehavior(); }

    // IDOMEventListener
    HRESULT handleEvent(IDOMEventObject* event) override { return this->HandleEvent(event); }

    // IDOMEventTarget
    HRESULT addEventListener(const BStr& type, IDOMEventListener* listener, VARIANT_BOOL useCapture) override
    {
        // Registration on this element goes through State's listener handling.
        return this->AddEventListener(type, listener, useCapture);
    }
    HRESULT removeEventListener(const BStr& type, IDOMEventListener* listener,
                                VARIANT_BOOL useCapture) override
    {
        return this->RemoveEventListener(type, listener, useCapture);
    }
    HRESULT dispatchEvent(IDOMEventObject* event, VARIANT_BOOL* defaultAllowed) override
    {
        // A plain dispatchEvent is dispatchEventEx with this behaviour's own HTML element as the
        // source.
        return this->DispatchEventEx(this->htmlElement(), event, defaultAllowed);
    }
    HRESULT dispatchEventEx(IDispatch* source, IDOMEventObject* event, VARIANT_BOOL* defaultAllowed) override
    {
        return this->DispatchEventEx(source, event, defaultAllowed);
    }

    // IXFormsElement
    HRESULT GetModel(IDispatch** model) override { return XFormsElementBase::GetModel(model); }
    // At this level, Refresh does nothing and reports success.
    HRESULT Refresh() override { return S_OK; }
    HRESULT createEvent(const BStr& type, IDOMEventObject** event) override
    {
        return this->CreateEvent(type, event);
    }
    // Qualified, since an unqualified PreRelease here would name this override and call itself.
    // Register and UnRegister below follow the same rule.
    HRESULT PreRelease() override { return State::PreRelease(); }
    HRESULT Register() override { return State::Register(); }
    HRESULT UnRegister() override { return State::UnRegister(); }

    // IXFormsEvaluationContext
    HRESULT CompileExpression(const BStr& expression, std::int32_t type, IUnknown** compiled) override
    {
        // The evaluation-context calls from here to DynamicChange share their names with State's.
        // Each is qualified for the same reason: without it, the call would recurse.
        return State::CompileExpression(expression, type, compiled);
    }
    HRESULT EvalExpression(IUnknown* expression, Variant* value) override
    {
        return State::EvalExpression(expression, value);
    }
    HRESULT GetParentEvaluationContext(IXFormsEvaluationContext** context) override
    {
        return State::GetParentEvaluationContext(context);
    }
    HRESULT GetEvaluationContext(IXFormsEvaluationContext** context) override
    {
        return State::GetEvaluationContext(context);
    }
    HRESULT UpdateEvaluationContext() override { return State::UpdateEvaluationContext(); }
    HRESULT UpdateUIExpression(std::uint32_t cookie, std::int16_t type, IUnknown* expression,
                               Variant* value) override
    {
        return State::UpdateUIExpression(cookie, type, expression, value);
    }
    HRESULT IsBound(VARIANT_BOOL* bound) override { return State::IsBound(bound); }
    HRESULT DispatchEvents() override { return State::DispatchEvents(); }
    HRESULT StaticChange() override { return State::StaticChange(); }
    HRESULT DynamicChange() override { return State::DynamicChange(); }
    // The accessors from here down have names that differ from State's helpers, such as
    // getStaticFlag for get_staticFlag. They need this-> only for lookup in the dependent base.
    HRESULT get_staticFlag(VARIANT_BOOL* flag) override { return this->getStaticFlag(flag); }
    HRESULT put_staticFlag(VARIANT_BOOL flag) override { return this->putStaticFlag(flag); }
    HRESULT get_dynamicFlag(VARIANT_BOOL* flag) override { return this->getDynamicFlag(flag); }
    HRESULT put_dynamicFlag(VARIANT_BOOL flag) override { return this->putDynamicFlag(flag); }
    HRESULT get_descendentDependent(VARIANT_BOOL* dependent) override
    {
        return this->getDescendentDependent(dependent);
    }
    HRESULT get_UICookie(std::uint32_t* cookie) override { return this->getUICookie(cookie); }
    HRESULT get_compiledExpression(IUnknown** expression) override
    {
        return this->getCompiledExpression(expression);
    }
    HRESULT put_compiledExpression(IUnknown* expression) override
    {
        return this->putCompiledExpression(expression);
    }
    HRESULT isReadonly(VARIANT_BOOL* readonly) override { return this->IsReadonly(readonly); }
    HRESULT isRelevant(VARIANT_BOOL* relevant) override { return this->IsRelevant(relevant); }
    HRESULT isRequired(VARIANT_BOOL* required) override { return this->IsRequired(required); }
    HRESULT isValid(VARIANT_BOOL* valid) override { return this->IsValid(valid); }
    HRESULT getValue(Variant* value) override { return this->GetValue(value); }
    // The value is passed by const reference, so State receives the caller's Variant without
    // taking ownership.
    HRESULT setValue(const Variant& value) override { return this->SetValue(value); }
    HRESULT get_contextNode(IUnknown** node) override { return this->getContextNode(node); }
    HRESULT get_contextsize(std::uint32_t* size) override { return this->getContextSize(size); }
    HRESULT get_contextPosition(std::uint32_t* position) override
    {
        return this->getContextPosition(position);
    }

protected:
    // Cast through Primary so that the pointer returned is that of the primary interface among
    // ComObject's several bases.
    IXFormsEvaluationContext* contextSelf() override { return static_cast<Primary*>(this); }

    // The members page script reaches on every context element: those of
    // every element, and the bound value.
    static std::vector<typename Table::Member> ElementMembers()
    {
        using dispatch::Getter;
        using dispatch::Method;
        // These are the members every element shares. Derived's Members() adds its own after the
        // ones returned here.
        std::vector<typename Table::Member> members = ElementScriptMembers<Derived>();
        // getValue and setValue are reached as methods, and contextNode as a read-only property
        // (getter only), each under the listed id.
        members.insert(members.end(),
                       {
                           {7, "getValue", Method(&IXFormsEvaluationContext::getValue)},
                           {8, "setValue", Method(&IXFormsEvaluationContext::setValue)},
                           {9, "contextNode", Getter(&IXFormsEvaluationContext::get_contextNode)},
                       });
        // Returned by value, so each Members() call builds a fresh list it can extend.
        return members;
    }
};

// An element behaviour of the context kind over XFormsContextBase.
template <class Derived, class Primary, class... More>
class CXFormsContextElement : public CXFormsContextElementOver<XFormsContextBase, Derived, Primary, More...> {
};
