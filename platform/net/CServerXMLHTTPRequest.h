#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/IServerXMLHTTPRequest.h"

// The HTTP request object ("Msxml2.ServerXMLHTTP.4.0",
// "Msxml2.ServerXMLHTTP"). A synchronous send runs over curl easy and has
// the answer when it returns. An asynchronous send goes through the
// transport of the sending thread: on a host's user-interface thread the
// answer arrives later inside its event loop; elsewhere it has arrived when
// send returns. Only http and https URLs are accepted.
class CServerXMLHTTPRequest final
    : public DispatchObject<CServerXMLHTTPRequest, ComObject<IServerXMLHTTPRequest>> {
public:
    static const CLSID clsid;

    HRESULT open(const BStr& method, const BStr& url, const Variant& async, const Variant& user,
                 const Variant& password) override;
    HRESULT setRequestHeader(const BStr& name, const BStr& value) override;
    HRESULT getResponseHeader(const BStr& name, BStr* value) override;
    HRESULT getAllResponseHeaders(BStr* headers) override;
    HRESULT send(const Variant& body) override;
    HRESULT abort() override;
    HRESULT get_status(long* status) override;
    HRESULT get_statusText(BStr* text) override;
    HRESULT get_responseXML(IXMLDOMDocument** document) override;
    HRESULT get_responseText(BStr* text) override;
    HRESULT get_readyState(long* state) override;
    HRESULT put_onreadystatechange(IDispatch* handler) override;
    HRESULT setTimeouts(long resolve, long connect, long send, long receive) override;
    HRESULT waitForResponse(const Variant& timeoutSeconds, VARIANT_BOOL* completed) override;

    IDispatch* onreadystatechange() const { return onReadyStateChange_.get(); }
    static const DispatchTable<CServerXMLHTTPRequest>& Members();

private:
    // Fails unless the request is opened and not yet sent.
    HRESULT requireOpened(std::string_view action) const;
    // Fails unless the answer has arrived in full.
    HRESULT requireAnswer() const;
    HRESULT sendNow();
    void startExchange();
    void complete(HttpResponse response);
    // Moves to `state` and tells the handler; false when the handler
    // reopened or aborted the request meanwhile.
    bool changeState(long state);
    void forgetExchange();

    NetworkSettings settings_ = NetworkSettings::Current();
    long readyState_ = READYSTATE_UNINITIALIZED;
    HttpRequest request_;
    bool async_ = false;
    bool sent_ = false;
    // Counts opens and aborts: the answer to an older exchange is dropped.
    std::uint64_t generation_ = 0;
    std::shared_ptr<HttpTransport> transport_;
    HttpTransport::ExchangeId exchange_ = 0;
    HttpResponse response_;
    ComPtr<IXMLDOMDocument> responseXml_;
    ComPtr<IDispatch> onReadyStateChange_;
};
