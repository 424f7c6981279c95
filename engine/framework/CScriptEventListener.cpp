/*
 * Forwards each event to the script function's default member, with the event as its only
 * argument.
 */
#include "engine/framework/CScriptEventListener.h"

#include "engine/framework/IDOMEventObject.h"

HRESULT CScriptEventListener::handleEvent(IDOMEventObject* event)
{
    Variant ignored;
    return handler_->Invoke(DISPID_VALUE, DISPATCH_METHOD, {Variant(ComPtr<IDispatch>(event))}, &ignored);
}
