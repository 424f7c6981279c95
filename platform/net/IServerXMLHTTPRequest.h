#pragma once
#include "platform/net/IXMLHTTPRequest.h"

// The request object for servers and components: time limits of its own,
// and a wait for an asynchronous answer.
struct IServerXMLHTTPRequest : IXMLHTTPRequest {
    static constexpr IID iid{0x3b1a0306, 0x7c2e, 0x4f10, {0x9a, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06}};
    using Base = IXMLHTTPRequest;

    // Milliseconds for each phase, called before open. `connect` bounds
    // resolving the name and connecting; `receive` the whole exchange (the
    // other phases' allowances are added to it). A limit of 0 or less keeps
    // the limit the process's network settings give.
    virtual HRESULT setTimeouts(long resolve, long connect, long send, long receive) = 0;
    // Waits for the answer of an asynchronous send, at most timeoutSeconds
    // (VT_EMPTY: until the exchange ends); *completed tells whether it came.
    virtual HRESULT waitForResponse(const Variant& timeoutSeconds, VARIANT_BOOL* completed) = 0;

protected:
    ~IServerXMLHTTPRequest() = default;
};
