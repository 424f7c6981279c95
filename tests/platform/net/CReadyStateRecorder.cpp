/*
 * Implements the readyState recorder: it offers no names, so GetIDsOfNames reports every name as
 * unknown. Only a method call on DISPID_VALUE reads the request's current readyState, appends it
 * to states_ and then runs the optional action.
 */
#include "tests/platform/net/CReadyStateRecorder.h"

CReadyStateRecorder::CReadyStateRecorder(IXMLHTTPRequest* request, std::function<void(long)> action)
    : request_(request), action_(std::move(action))
{
}

HRESULT CReadyStateRecorder::GetIDsOfNames(const std::string&, DISPID* id)
{
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CReadyStateRecorder::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments&, Variant*)
{
    if (id != DISPID_VALUE || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    long state = -1;
    request_->get_readyState(&state);
    states_.push_back(state);
    if (action_) action_(state);
    return S_OK;
}
