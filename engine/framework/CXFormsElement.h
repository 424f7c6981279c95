/*
 * The plain-element counterpart of the context-element template, without the evaluation-context
 * calls. XFormsElementBase is a non-dependent base, so its helpers are called by plain name.
 * Members whose names match the override's own, like PreRelease, are still qualified, because an
 * unqualified call would recurse.
 */
#pragma once
#include <vector>

#include "engine/framework/ElementScriptMembers.h"
#include "engine/framework/IDOMEventListener.h"
#include "engine/framework/XFormsElementBase.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// An element behaviour of the plain kind (no evaluation context): Derived's
// primary interface (derived from IXFormsElement), the behaviour and
// listener interfaces, and the More interfaces Derived adds. The shared
// calls go to XFormsElementBase; Derived lists its by-name members in
// Members(), starting from ElementMembers().
template <class Derived, class Primary, class... More>
class CXFormsElement
    : public DispatchObject<Derived, ComObject<Primary, IElementBehavior, IDOMEventListener, More...>>,
      public XFormsElementBase {
public:
    using Table = DispatchTable<Derived>;

    // IElementBehavior
    HRESULT Init(IElementBehaviorSite* site) override { return InitBehavior(site); }
    // Only the notification code goes on to NotifyBehavior; the Variant is ignored.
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
        // dispatchEvent uses the behaviour's HTML element as the source of the event.
        return DispatchEventEx(htmlElement(), event, defaultAllowed);
    }
    HRESULT dispatchEventEx(IDispatch* source, IDOMEventObject* event, VARIANT_BOOL* defaultAllowed) override
    {
        return DispatchEventEx(source, event, defaultAllowed);
    }

    // IXFormsElement
    HRESULT GetModel(IDispatch** model) override { return XFormsElementBase::GetModel(model); }
    // Refresh is a no-op that reports success.
    HRESULT Refresh() override { return S_OK; }
    HRESULT createEvent(const BStr& type, IDOMEventObject** event) override
    {
        return CreateEvent(type, event);
    }
    // Qualified so that the call reaches XFormsElementBase rather than this same override.
    HRESULT PreRelease() override { return XFormsElementBase::PreRelease(); }
    HRESULT Register() override { return XFormsElementBase::Register(); }
    HRESULT UnRegister() override { return XFormsElementBase::UnRegister(); }

protected:
    // Cast through Primary so that the pointer is the primary interface's one.
    IXFormsElement* self() override { return static_cast<Primary*>(this); }

    // Plain elements reach no members beyond those every element shares.
    static std::vector<typename Table::Member> ElementMembers() { return ElementScriptMembers<Derived>(); }
};
