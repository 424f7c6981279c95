/*
 * Builds the dispatch table page script uses on an XForms element. The two listener members share
 * one handler factory that checks and converts the script arguments, then hands them to the
 * element's AddScriptListener or RemoveScriptListener. The other four members forward to the
 * element's IDOMEventTarget and IXFormsElement methods.
 */
#pragma once
#include <vector>

#include "engine/framework/IXFormsElement.h"
#include "platform/com/DispatchArguments.h"
#include "platform/com/DispatchTable.h"

// The members page script reaches on every XForms element: listeners
// (script functions or listener objects), events and the model. Derived is
// an element class over XFormsElementBase.
template <class Derived>
std::vector<typename DispatchTable<Derived>::Member> ElementScriptMembers()
{
    using dispatch::Method;
    // Calling listenerCall(true) gives the add handler and listenerCall(false) the remove handler,
    // so both members follow the same argument rules.
    auto listenerCall = [](bool add) {
        return [add](Derived& self, std::uint16_t, const DispatchArguments& arguments, Variant*) -> HRESULT {
            // The type and the handler are required, and capture is optional. With
            // addEventListener("xforms-ready", f) there are two arguments, so capture stays empty
            // and useCapture is false.
            if (arguments.size() < 2) return DISP_E_BADPARAMCOUNT;
            BStr type;
            if (HRESULT hr = dispatch_arguments::Text(arguments, 0, type); FAILED(hr)) return hr;
            Variant capture;
            // A third argument that will not convert to a boolean fails the whole call.
            if (arguments.size() > 2 && FAILED(arguments[2].changeType(VT_BOOL, capture)))
                return DISP_E_TYPEMISMATCH;
            const VARIANT_BOOL useCapture =
                capture.type() == VT_BOOL ? capture.asVariantBool() : VARIANT_FALSE;
            // Only an object is accepted as the handler. A string, a number or a null object gives
            // DISP_E_TYPEMISMATCH.
            IDispatch* handler = arguments[1].type() == VT_DISPATCH ? arguments[1].asDispatch() : nullptr;
            if (!handler) return DISP_E_TYPEMISMATCH;
            return add ? self.AddScriptListener(type, handler, useCapture)
                       : self.RemoveScriptListener(type, handler, useCapture);
        };
    };
    // The numbers are the members' dispatch ids, each used once.
    return {
        {1, "addEventListener", listenerCall(true), DispatchMemberKind::Method},
        {2, "removeEventListener", listenerCall(false), DispatchMemberKind::Method},
        {3, "dispatchEvent", Method(&IDOMEventTarget::dispatchEvent)},
        {4, "dispatchEventEx", Method(&IDOMEventTarget::dispatchEventEx)},
        {5, "createEvent", Method(&IXFormsElement::createEvent)},
        {6, "GetModel", Method(&IXFormsElement::GetModel)},
    };
}
