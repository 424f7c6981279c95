/*
 * Turns the control state that CControl keeps into a COM behaviour. Each IXFormsControl method of
 * Derived's primary interface forwards to the CControl member of the matching name, and the three
 * binding properties pass their attribute name along. The class derives through
 * CXFormsContextElementOver, so CControl sits under the context element machinery and the
 * interfaces. ControlMembers builds the by-name table that page script uses by appending control
 * entries to the context element's own, and each control class builds its static Members table
 * from it.
 */
#pragma once
#include <vector>

#include "engine/controls/CControl.h"
#include "engine/controls/IXFormsControl.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/render/IXFormsControlRender.h"

// A form control's behaviour: Derived's primary interface (derived from
// IXFormsControl) over the control state of CControl, with the More
// interfaces Derived adds. Derived lists its by-name members in Members(),
// starting from ControlMembers().
template <class Derived, class Primary, class... More>
class CControlElement : public CXFormsContextElementOver<CControl, Derived, Primary, More...> {
public:
    using Table = typename CXFormsContextElementOver<CControl, Derived, Primary, More...>::Table;

    // IXFormsControl
    HRESULT getValueElement(IUnknown** valueElement) override { return this->GetValueElement(valueElement); }
    HRESULT setValueElement(IUnknown* valueElement) override { return this->SetValueElement(valueElement); }
    HRESULT isInRange(VARIANT_BOOL* inRange) override { return this->IsInRange(inRange); }
    HRESULT setInRange(VARIANT_BOOL inRange) override { return this->SetInRange(inRange); }
    HRESULT dispatchXFormsEvent(const BStr& eventName) override
    {
        return this->DispatchXFormsEventNamed(eventName);
    }
    // Qualified so the call reaches CControl's protected SetHintText; an unqualified call here
    // would resolve to this override and call itself.
    HRESULT SetHintText(const BStr& hint) override { return CControl::SetHintText(hint); }
    HRESULT get_renderValueElement(IHTMLElement** element) override
    {
        return this->GetRenderValueElement(element);
    }
    HRESULT get_renderProxy(IXFormsControlRender** renderer) override
    {
        return this->GetRenderProxy(renderer);
    }
    HRESULT put_rendering(std::uint32_t rendering) override { return this->PutRendering(rendering); }
    HRESULT get_rendering(std::uint32_t* rendering) override { return this->GetRendering(rendering); }
    // The ref, bind and model properties share one pair of helpers and are told apart only by the
    // attribute name they pass.
    HRESULT put_ref(const BStr& ref) override { return this->PutBindingAttribute("ref", ref); }
    HRESULT get_ref(BStr* ref) override { return this->GetBindingAttribute("ref", ref); }
    HRESULT put_bind(const BStr& bind) override { return this->PutBindingAttribute("bind", bind); }
    HRESULT get_bind(BStr* bind) override { return this->GetBindingAttribute("bind", bind); }
    HRESULT put_model(const BStr& model) override { return this->PutBindingAttribute("model", model); }
    HRESULT get_model(BStr* model) override { return this->GetBindingAttribute("model", model); }

protected:
    // CControl does not derive from the interface, so it relies on this cast to reach the full
    // object's primary interface, and through it IXFormsControl.
    IXFormsControl* controlSelf() override { return static_cast<Primary*>(this); }

    // The members page script reaches on every control: those of every
    // context element, the control's own, and "relevant" (the link of a
    // minimal trigger asks it before it activates the control).
    static std::vector<typename Table::Member> ControlMembers()
    {
        using dispatch::Getter;
        using dispatch::Method;
        using dispatch::Property;
        // The context element's entries come first, so the control entries extend them rather than
        // replace them.
        std::vector<typename Table::Member> members =
            CXFormsContextElementOver<CControl, Derived, Primary, More...>::ElementMembers();
        // Each entry pairs a fixed dispatch id with a script name and the interface member it
        // calls; the four state getters go to the evaluation context's methods, not to the
        // control's.
        members.insert(members.end(),
                       {
                           {20, "dispatchXFormsEvent", Method(&IXFormsControl::dispatchXFormsEvent)},
                           {21, "relevant", Getter(&IXFormsEvaluationContext::isRelevant)},
                           {22, "readonly", Getter(&IXFormsEvaluationContext::isReadonly)},
                           {23, "valid", Getter(&IXFormsEvaluationContext::isValid)},
                           {24, "required", Getter(&IXFormsEvaluationContext::isRequired)},
                           {25, "isInRange", Method(&IXFormsControl::isInRange)},
                           {26, "setInRange", Method(&IXFormsControl::setInRange)},
                           {27, "SetHintText", Method(&IXFormsControl::SetHintText)},
                           {28, "renderValueElement", Getter(&IXFormsControl::get_renderValueElement)},
                           {29, "ref", Property(&IXFormsControl::get_ref, &IXFormsControl::put_ref)},
                           {30, "bind", Property(&IXFormsControl::get_bind, &IXFormsControl::put_bind)},
                           {31, "model", Property(&IXFormsControl::get_model, &IXFormsControl::put_model)},
                       });
        // Returned by value, so each Derived can add its own entries to a fresh copy before
        // building its static table.
        return members;
    }
};
