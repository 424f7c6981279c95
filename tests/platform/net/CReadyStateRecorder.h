#pragma once
#include <functional>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/net/IXMLHTTPRequest.h"

// An onreadystatechange handler for tests: each call of its default member
// records the request's readyState, then runs the action, if any.
class CReadyStateRecorder final : public ComObject<IDispatch> {
public:
    explicit CReadyStateRecorder(IXMLHTTPRequest* request, std::function<void(long state)> action = {});

    const std::vector<long>& states() const { return states_; }

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

private:
    IXMLHTTPRequest* request_;  // the request owns its handler, not the other way round
    std::function<void(long)> action_;
    std::vector<long> states_;
};
