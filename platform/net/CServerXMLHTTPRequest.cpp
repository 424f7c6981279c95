/*
 * Implements the scriptable HTTP request object. open checks the method and URL and stores an
 * HttpRequest, setRequestHeader and send fill it in, and send either runs it at once over
 * CurlTransfer or hands it to the thread's HttpTransport. Every answer passes through complete,
 * which stores the response and moves readyState to its end, and each step calls the
 * onreadystatechange handler through changeState. forgetExchange bumps generation_ on every open
 * and abort, so a handler that reopens or aborts stops the remaining steps, and a stale
 * asynchronous answer is dropped. The getters read the answer only once requireAnswer sees
 * COMPLETE and a response that succeeded.
 */
#include "platform/net/CServerXMLHTTPRequest.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/InternetErrors.h"
#include "platform/net/Url.h"
#include "platform/text/AsciiCase.h"
#include "platform/xml/dom/CXMLDOMDocument.h"
#include "platform/xml/dom/XmlParser.h"

const CLSID CServerXMLHTTPRequest::clsid{
    0x8e41c2d7, 0x2b9a, 0x4f63, {0xa1, 0x5c, 0x7d, 0x30, 0x94, 0xe2, 0x6b, 0x18}};

namespace {

// The comma operator throws away Register's result and stores true instead, so registration runs
// during static initialisation just because this variable is defined.
const bool registered =
    (class_table::Register(CServerXMLHTTPRequest::clsid, {"Msxml2.ServerXMLHTTP.4.0", "Msxml2.ServerXMLHTTP"},
                           class_table::CreatorOf<CServerXMLHTTPRequest>()),
     true);

// A name of a method or a header field: visible ASCII without separators.
bool IsToken(std::string_view text)
{
    // Everything at or below space, and everything from DEL up, fails the test: control
    // characters, spaces and non-ASCII bytes are rejected whether char is signed or not. "GET"
    // passes; "GE T" and "" fail.
    static constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c > ' ' && c < 0x7f && kSeparators.find(c) == std::string_view::npos;
    });
}

// A CR or LF in a header value would end its line early and start another field.
bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The methods everyone knows are sent in upper case, however they were
// written; others as they were written.
std::string NormalizedMethod(std::string_view method)
{
    // Comparing the upper-cased copy turns "post" into "POST", while an unknown method such as
    // "Patch" keeps its own spelling.
    const std::string upper = AsciiCase::upper(method);
    for (std::string_view known : {"GET", "POST", "HEAD", "PUT", "DELETE", "OPTIONS"})
        if (upper == known) return upper;
    return std::string(method);
}

// All three count as an argument that was not given; the dispatch table's defaults for open, send
// and waitForResponse are empty Variants.
bool IsMissing(const Variant& value)
{
    return value.type() == VT_EMPTY || value.type() == VT_NULL || value.type() == VT_ERROR;
}

// When the conversion fails, error info is set, the conversion's code is returned and text is left
// unchanged.
HRESULT TextOf(const Variant& value, std::string& text)
{
    Variant converted;
    HRESULT hr = value.changeType(VT_BSTR, converted);
    if (FAILED(hr)) return error_info::Fail(hr, "Expected a string");
    text = converted.asString().str();
    return S_OK;
}

// A scheme with no authority, or with an empty one, is rejected even if it is http or https.
bool IsHttpUrl(std::string_view text)
{
    Url url = Url::Parse(text);
    return (url.hasScheme("http") || url.hasScheme("https")) && url.authority() && !url.authority()->empty();
}

struct RequestBody {
    std::string bytes;
    std::string contentType;  // "" when the body does not suggest one
};

// Either interface slot is queried for IXMLDOMDocument. A non-document object, or no object at
// all, gives a null pointer.
ComPtr<IXMLDOMDocument> DocumentIn(const Variant& value)
{
    IUnknown* object = value.type() == VT_DISPATCH ? value.asDispatch() : value.asUnknown();
    ComPtr<IXMLDOMDocument> document;
    if (object) object->QueryInterface(IXMLDOMDocument::iid, document.putVoid());
    return document;
}

// A missing value leaves the body and content type empty. A byte array is copied as it is, with no
// suggested type. An object must be an XML document, and its serialised xml is labelled text/xml.
// Anything else, including a variant array, goes through string conversion and is labelled
// text/plain.
HRESULT BodyOf(const Variant& value, RequestBody& body)
{
    if (IsMissing(value)) return S_OK;
    if (const SafeArray* array = value.asArray(); array && array->elementType == VT_UI1) {
        body.bytes.assign(array->bytes.begin(), array->bytes.end());
        return S_OK;
    }
    if (value.type() == VT_DISPATCH || value.type() == VT_UNKNOWN) {
        ComPtr<IXMLDOMDocument> document = DocumentIn(value);
        if (!document) return error_info::Fail(E_INVALIDARG, "send takes a string, bytes or an XML document");
        BStr xml;
        HRESULT hr = document->get_xml(&xml);
        if (FAILED(hr)) return hr;
        body = {xml.str(), "text/xml; charset=UTF-8"};
        return S_OK;
    }
    HRESULT hr = TextOf(value, body.bytes);
    // The type is set even when the conversion failed; send returns before using it in that case.
    body.contentType = "text/plain; charset=UTF-8";
    return hr;
}

// The answer's body as a document, parsed by its own encoding declaration;
// a body that is not XML gives an empty document whose parse error says why.
ComPtr<IXMLDOMDocument> ParseAnswer(const HttpResponse& response)
{
    xml_parser::ParseResult parsed = xml_parser::Parse(response.body, {false, false, response.url});
    if (parsed.document) return ComPtr<IXMLDOMDocument>(CXMLDOMDocument::Adopting(parsed.document));
    // When the bytes don't parse, loading the decoded text into a fresh document reproduces the
    // failure, so its parseError describes it. Any error info set meanwhile is cleared, because
    // the property get itself succeeds.
    ComPtr<IXMLDOMDocument> empty(MakeObject<CXMLDOMDocument>());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    empty->loadXML(response.text(), &loaded);
    error_info::Clear();
    return empty;
}

// Gives -1 for a missing, non-numeric or negative timeout. Otherwise it rounds seconds times 1000
// to the nearest integer: 1.5 gives 1500, and 0.0004 gives 0.
std::int64_t MillisecondsOf(const Variant& seconds)
{
    Variant number;
    if (IsMissing(seconds) || FAILED(seconds.changeType(VT_R8, number)) || number.asDouble() < 0) return -1;
    return static_cast<std::int64_t>(std::llround(number.asDouble() * 1000));
}

// The limit of a phase when it is above 0, with the allowances of the
// phases before it added; otherwise the limit the request already had, so
// that no exchange can wait for ever.
std::int64_t PhaseLimit(long limit, std::initializer_list<long> earlier, std::int64_t otherwise)
{
    // Example: setTimeouts(5000, 10000, 30000, 60000) gives a connect limit of 10000+5000=15000
    // and a total of 60000+5000+10000+30000=105000. Negative allowances count as 0.
    if (limit <= 0) return otherwise;
    std::int64_t total = limit;
    for (long allowance : earlier) total += std::max(allowance, 0L);
    return total;
}

const Variant& ArgumentAt(const DispatchArguments& arguments, std::size_t index)
{
    // A function-local static, so the returned reference stays valid; it is VT_EMPTY, so an absent
    // argument reads as missing.
    static const Variant missing;
    return index < arguments.size() ? arguments[index] : missing;
}

// This member is both set and read. A put with anything other than an object clears the handler,
// and any other kind of call returns the current handler.
HRESULT InvokeOnReadyStateChange(CServerXMLHTTPRequest& self, std::uint16_t flags,
                                 const DispatchArguments& arguments, Variant* result)
{
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        const Variant& handler = ArgumentAt(arguments, 0);
        return self.put_onreadystatechange(handler.type() == VT_DISPATCH ? handler.asDispatch() : nullptr);
    }
    if (result) *result = Variant(ComPtr<IDispatch>(self.onreadystatechange()));
    return S_OK;
}

}  // namespace

// All checks run before any state changes, so a rejected call leaves the earlier request and its
// answer untouched.
HRESULT CServerXMLHTTPRequest::open(const BStr& method, const BStr& url, const Variant& async,
                                    const Variant& user, const Variant& password)
{
    if (!IsToken(method.view()))
        return error_info::Fail(E_INVALIDARG, "Not an HTTP method: '" + method.str() + "'");
    if (!IsHttpUrl(url.view()))
        return error_info::Fail(E_INVALIDARG, "Not an absolute http or https URL: '" + url.str() + "'");
    Variant asynchronous;
    if (!IsMissing(async) && FAILED(async.changeType(VT_BOOL, asynchronous)))
        return error_info::Fail(E_INVALIDARG, "open's async argument must be a boolean");
    HttpRequest request;
    request.method = NormalizedMethod(method.view());
    request.url = Url::Parse(url.view()).toString();
    // A snapshot of the current settings; setTimeouts also refreshes request_.settings later.
    request.settings = settings_;
    if (HRESULT hr = IsMissing(user) ? S_OK : TextOf(user, request.user); FAILED(hr)) return hr;
    if (HRESULT hr = IsMissing(password) ? S_OK : TextOf(password, request.password); FAILED(hr)) return hr;
    // The old exchange is cancelled and the generation bumped before request_ is replaced, so an
    // answer still in flight cannot land on the new request.
    forgetExchange();
    request_ = std::move(request);
    async_ = !IsMissing(async) && asynchronous.asBool();
    // The result is ignored: open has nothing left to do if the handler reopened or aborted.
    changeState(READYSTATE_LOADING);
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::setRequestHeader(const BStr& name, const BStr& value)
{
    if (HRESULT hr = requireOpened("setRequestHeader"); FAILED(hr)) return hr;
    // An invalid name or value is refused before anything is added to the request.
    if (!IsToken(name.view()) || HasLineBreak(value.view()))
        return error_info::Fail(E_INVALIDARG, "Not a valid header field: '" + name.str() + "'");
    request_.headers.add(name.str(), value.str());
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::getResponseHeader(const BStr& name, BStr* value)
{
    if (!value) return E_POINTER;
    *value = BStr("");
    if (HRESULT hr = requireAnswer(); FAILED(hr)) return hr;
    std::optional<std::string> found = response_.headers.find(name.view());
    if (!found) return S_FALSE;
    *value = BStr(*found);
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::getAllResponseHeaders(BStr* headers)
{
    if (!headers) return E_POINTER;
    if (HRESULT hr = requireAnswer(); FAILED(hr)) return hr;
    *headers = BStr(response_.headers.toText());
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::send(const Variant& body)
{
    if (HRESULT hr = requireOpened("send"); FAILED(hr)) return hr;
    RequestBody content;
    if (HRESULT hr = BodyOf(body, content); FAILED(hr)) return hr;
    request_.body = std::move(content.bytes);
    // A Content-Type the caller set beforehand wins over the one the body suggests.
    if (!content.contentType.empty() && !request_.headers.contains("Content-Type"))
        request_.headers.add("Content-Type", content.contentType);
    // Set before the handler runs, so a handler that calls send or setRequestHeader again is
    // refused by requireOpened.
    sent_ = true;
    // If the handler reopened or aborted during the LOADED notice, nothing is transmitted and send
    // still succeeds.
    if (!changeState(READYSTATE_LOADED)) return S_OK;
    if (!async_) return sendNow();
    // On a thread whose transport is CurlEasyTransport, the answer is complete before this
    // returns.
    startExchange();
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::sendNow()
{
    // complete runs the state steps and the handler even for a failed transfer; after that, the
    // failure becomes send's result and message.
    complete(CurlTransfer(request_).perform());
    if (!response_.succeeded()) return error_info::Fail(response_.result, response_.error);
    return S_OK;
}

// The completion keeps this object alive until the answer comes or the
// exchange is cancelled.
void CServerXMLHTTPRequest::startExchange()
{
    transport_ = HttpTransport::ForThisThread();
    ComPtr<CServerXMLHTTPRequest> self(this);
    const std::uint64_t generation = generation_;
    // exchange_ is assigned only after start returns, so with a transport that finishes inside
    // start, complete has already run by then.
    exchange_ = transport_->start(request_, [self, generation](HttpResponse response) {
        if (self->generation_ == generation) self->complete(std::move(response));
    });
}

void CServerXMLHTTPRequest::complete(HttpResponse response)
{
    response_ = std::move(response);
    // The cached document is dropped so that responseXML parses the new answer.
    responseXml_.reset();
    // If the handler reopened or aborted at INTERACTIVE, COMPLETE is never entered, because the
    // state now belongs to the newer request.
    if (changeState(READYSTATE_INTERACTIVE)) changeState(READYSTATE_COMPLETE);
}

bool CServerXMLHTTPRequest::changeState(long state)
{
    // Set before the call, so the handler sees the new state.
    readyState_ = state;
    const std::uint64_t generation = generation_;
    // A local copy keeps the handler alive even if it replaces onreadystatechange during its own
    // call. A replacement applies from the next state change.
    if (ComPtr<IDispatch> handler = onReadyStateChange_)
        handler->Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, nullptr);
    // A different generation means open or abort ran inside the handler.
    return generation == generation_;
}

HRESULT CServerXMLHTTPRequest::abort()
{
    // This runs while readyState still holds the exchange's state, so an unfinished exchange is
    // cancelled. The handler is not told about the reset.
    forgetExchange();
    readyState_ = READYSTATE_UNINITIALIZED;
    return S_OK;
}

void CServerXMLHTTPRequest::forgetExchange()
{
    ++generation_;
    // Once COMPLETE, the exchange has ended and there is nothing to cancel. transport_ is set only
    // by asynchronous sends.
    if (transport_ && readyState_ != READYSTATE_COMPLETE) transport_->cancel(exchange_);
    transport_.reset();
    sent_ = false;
    response_ = {};
    responseXml_.reset();
}

HRESULT CServerXMLHTTPRequest::requireOpened(std::string_view action) const
{
    // Opened means readyState is LOADING, the state that open leaves behind.
    if (readyState_ != READYSTATE_LOADING || sent_)
        return error_info::Fail(E_UNEXPECTED,
                                std::string(action) + " needs a request that is open and not yet sent");
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::requireAnswer() const
{
    if (readyState_ != READYSTATE_COMPLETE)
        return error_info::Fail(
            E_PENDING, "The answer has not arrived (readyState " + std::to_string(readyState_) + ")");
    // A transfer that finished but failed reports its own result and message, so the getters fail
    // with the network error rather than giving 0 or empty text.
    if (!response_.succeeded()) return error_info::Fail(response_.result, response_.error);
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::get_status(long* status)
{
    if (!status) return E_POINTER;
    *status = 0;
    if (HRESULT hr = requireAnswer(); FAILED(hr)) return hr;
    *status = response_.status;
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::get_statusText(BStr* text)
{
    if (!text) return E_POINTER;
    if (HRESULT hr = requireAnswer(); FAILED(hr)) return hr;
    *text = BStr(response_.statusText);
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::get_responseText(BStr* text)
{
    if (!text) return E_POINTER;
    if (HRESULT hr = requireAnswer(); FAILED(hr)) return hr;
    *text = BStr(response_.text());
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::get_responseXML(IXMLDOMDocument** document)
{
    if (!document) return E_POINTER;
    *document = nullptr;
    if (HRESULT hr = requireAnswer(); FAILED(hr)) return hr;
    // The document is parsed once per answer and cached, so repeated calls give the same document
    // until complete or forgetExchange resets the cache.
    if (!responseXml_) responseXml_ = ParseAnswer(response_);
    return ReturnInterface(responseXml_, document);
}

HRESULT CServerXMLHTTPRequest::get_readyState(long* state)
{
    if (!state) return E_POINTER;
    *state = readyState_;
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::put_onreadystatechange(IDispatch* handler)
{
    onReadyStateChange_ = handler;
    return S_OK;
}

// Name resolution happens inside the connect phase and sending inside the
// exchange, so `connect` bounds resolving and connecting, `receive` the
// whole exchange.
HRESULT CServerXMLHTTPRequest::setTimeouts(long resolve, long connect, long send, long receive)
{
    settings_.connectTimeoutMilliseconds =
        PhaseLimit(connect, {resolve}, settings_.connectTimeoutMilliseconds);
    // The receive limit counts the earlier allowances too.
    settings_.totalTimeoutMilliseconds =
        PhaseLimit(receive, {resolve, connect, send}, settings_.totalTimeoutMilliseconds);
    // request_ is updated as well, so timeouts set after open apply to the pending request, and
    // settings_ carries them on to later opens.
    request_.settings = settings_;
    return S_OK;
}

HRESULT CServerXMLHTTPRequest::waitForResponse(const Variant& timeoutSeconds, VARIANT_BOOL* completed)
{
    if (completed) *completed = VARIANT_FALSE;
    // forgetExchange clears sent_, so after abort or a new open this fails until the next send.
    if (!sent_) return error_info::Fail(E_UNEXPECTED, "waitForResponse needs a request that has been sent");
    // Returns at once when the answer is already in or when there is no transport, as after a
    // synchronous send.
    if (readyState_ != READYSTATE_COMPLETE && transport_)
        transport_->wait(exchange_, MillisecondsOf(timeoutSeconds));
    // A timeout gives S_OK with false. A failed transfer still reaches COMPLETE and reports true.
    if (completed) *completed = ToVariantBool(readyState_ == READYSTATE_COMPLETE);
    return S_OK;
}

const DispatchTable<CServerXMLHTTPRequest>& CServerXMLHTTPRequest::Members()
{
    using Self = CServerXMLHTTPRequest;
    using dispatch::Getter;
    using dispatch::Method;
    // onreadystatechange uses the hand-written invoker because it needs both put and get. The
    // lists after open, send and waitForResponse supply trailing arguments left out.
    static const DispatchTable<Self> table{
        // Left out: synchronous, no user, no password.
        {1, "open", Method(&Self::open, {Variant(), Variant(), Variant()})},
        {2, "setRequestHeader", Method(&Self::setRequestHeader)},
        {3, "getResponseHeader", Method(&Self::getResponseHeader)},
        {4, "getAllResponseHeaders", Method(&Self::getAllResponseHeaders)},
        {5, "send", Method(&Self::send, {Variant()})},
        {6, "abort", Method(&Self::abort)},
        {7, "status", Getter(&Self::get_status)},
        {8, "statusText", Getter(&Self::get_statusText)},
        {9, "responseXML", Getter(&Self::get_responseXML)},
        {10, "responseText", Getter(&Self::get_responseText)},
        {11, "readyState", Getter(&Self::get_readyState)},
        {12, "onreadystatechange", &InvokeOnReadyStateChange},
        {13, "setTimeouts", Method(&Self::setTimeouts)},
        {14, "waitForResponse", Method(&Self::waitForResponse, {Variant()})},
    };
    return table;
}
