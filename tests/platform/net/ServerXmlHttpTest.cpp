/*
 * Drives the ServerXMLHTTP request object, created by program id through the class table, against
 * a local TestHttpServer with the standard routes. It uses the object as a script would: open, set
 * fields, send, then read status, text, fields or the answer as a DOM document. The fixture gives
 * each test a fresh server and request, and its helpers wrap the calls most tests share. A
 * CReadyStateRecorder set as onreadystatechange records each readyState the request reports, and
 * failures are checked both by HRESULT and by the description left in error_info.
 */
#include <gtest/gtest.h>

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/IServerXMLHTTPRequest.h"
#include "platform/net/InternetErrors.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"
#include "tests/platform/net/CReadyStateRecorder.h"
#include "tests/platform/net/TestRoutes.h"

namespace {

// open takes its async argument as a Variant; with false, send completes the exchange before it
// returns.
const Variant kSynchronous(false);
const Variant kAsynchronous(true);

class ServerXmlHttp : public ::testing::Test {
protected:
    ServerXmlHttp()
    {
        test_routes::AddStandard(server_);
        EXPECT_EQ(CreateInstance("Msxml2.ServerXMLHTTP.4.0", request_), S_OK);
    }

    HRESULT openAndSend(const std::string& method, const std::string& path, const Variant& body = {},
                        const Variant& async = kSynchronous)
    {
        HRESULT hr = request_->open(BStr(method), BStr(server_.url(path)), async, {}, {});
        // send runs only after a successful open, and open's failure is passed back unchanged.
        return FAILED(hr) ? hr : request_->send(body);
    }

    long status()
    {
        long value = 0;
        EXPECT_EQ(request_->get_status(&value), S_OK);
        return value;
    }

    long readyState()
    {
        // Starts at -1, outside the ready states, so a call that writes nothing shows up.
        long value = -1;
        request_->get_readyState(&value);
        return value;
    }

    std::string responseText()
    {
        BStr text;
        EXPECT_EQ(request_->get_responseText(&text), S_OK);
        return text.str();
    }

    TestHttpServer server_;
    ComPtr<IServerXMLHTTPRequest> request_;
};

// Builds a document from text and expects it to load; the POST tests send it as a body.
ComPtr<IXMLDOMDocument> DocumentOf(const char* xml)
{
    ComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateInstance("Msxml2.DOMDocument.4.0", document), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(BStr(xml), &loaded);
    EXPECT_EQ(loaded, VARIANT_TRUE);
    return document;
}

std::string XmlOf(const ComPtr<IXMLDOMDocument>& document)
{
    BStr xml;
    document->get_xml(&xml);
    return xml.str();
}

}  // namespace

TEST_F(ServerXmlHttp, BothProgramIdsMakeAnUnopenedRequest)
{
    for (const char* id : {"Msxml2.ServerXMLHTTP.4.0", "Msxml2.ServerXMLHTTP"}) {
        ComPtr<IXMLHTTPRequest> request;
        ASSERT_EQ(CreateInstance(id, request), S_OK) << id;
        long state = -1;
        request->get_readyState(&state);
        EXPECT_EQ(state, READYSTATE_UNINITIALIZED) << id;
    }
}

TEST_F(ServerXmlHttp, SynchronousGetHasTheWholeAnswerWhenSendReturns)
{
    ASSERT_EQ(openAndSend("GET", "/hello.txt"), S_OK) << error_info::Take();
    // A synchronous send leaves the request complete, so status, text and fields can all be read
    // at once.
    EXPECT_EQ(readyState(), READYSTATE_COMPLETE);
    EXPECT_EQ(status(), 200);
    BStr statusText, contentType, absent, all;
    EXPECT_EQ(request_->get_statusText(&statusText), S_OK);
    EXPECT_EQ(statusText.str(), "OK");
    EXPECT_EQ(responseText(), "hello");
    EXPECT_EQ(request_->getResponseHeader(BStr("content-type"), &contentType), S_OK);
    EXPECT_EQ(contentType.str(), "text/plain");
    // An absent field gives S_FALSE and an empty string rather than an error;
    // getAllResponseHeaders keeps each field's own casing and CRLF line ends.
    EXPECT_EQ(request_->getResponseHeader(BStr("X-Absent"), &absent), S_FALSE);
    EXPECT_EQ(absent.str(), "");
    EXPECT_EQ(request_->getAllResponseHeaders(&all), S_OK);
    EXPECT_NE(all.str().find("Content-Type: text/plain\r\n"), std::string::npos);
}

TEST_F(ServerXmlHttp, TheHandlerHearsEveryStateInOrder)
{
    // The recorder keeps a plain pointer to request_, while the request holds the recorder as its
    // handler; states 1 to 4 arrive one per change, in order.
    auto recorder = MakeObject<CReadyStateRecorder>(request_.get());
    request_->put_onreadystatechange(recorder.get());
    ASSERT_EQ(openAndSend("GET", "/hello.txt"), S_OK);
    EXPECT_EQ(recorder->states(), (std::vector<long>{1, 2, 3, 4}));
}

TEST_F(ServerXmlHttp, PostSendsAStringWithItsFields)
{
    // The method is given in lower case, yet the server receives POST.
    ASSERT_EQ(request_->open(BStr("post"), BStr(server_.url("/echo")), kSynchronous, {}, {}), S_OK);
    ASSERT_EQ(request_->setRequestHeader(BStr("X-Form"), BStr("order")), S_OK);
    ASSERT_EQ(request_->send(Variant("a=1&b=caf\xC3\xA9")), S_OK) << error_info::Take();
    TestHttpRequest received = server_.lastReceived();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, "a=1&b=caf\xC3\xA9");
    // A string body with no caller-set Content-Type is labelled text/plain with a UTF-8 charset,
    // and its bytes arrive unchanged.
    EXPECT_EQ(received.headers.find("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(received.headers.find("X-Form"), "order");
    EXPECT_EQ(responseText(), "POST\na=1&b=caf\xC3\xA9");
}

TEST_F(ServerXmlHttp, PostSendsADocumentAsItsXml)
{
    ComPtr<IXMLDOMDocument> document = DocumentOf("<order id='7'><line qty='2'>pen</line></order>");
    // A DOM document passed as an IDispatch body is sent as the same text get_xml gives and is
    // labelled text/xml.
    ASSERT_EQ(openAndSend("POST", "/echo", Variant(ComPtr<IDispatch>(document))), S_OK) << error_info::Take();
    TestHttpRequest received = server_.lastReceived();
    EXPECT_EQ(received.body, XmlOf(document));
    EXPECT_NE(received.body.find("<line qty=\"2\">pen</line>"), std::string::npos);
    EXPECT_EQ(received.headers.find("Content-Type"), "text/xml; charset=UTF-8");
}

TEST_F(ServerXmlHttp, AContentTypeSetByTheCallerIsKept)
{
    ASSERT_EQ(request_->open(BStr("POST"), BStr(server_.url("/echo")), kSynchronous, {}, {}), S_OK);
    // A Content-Type set by the caller wins over the text/xml a document body would otherwise get.
    request_->setRequestHeader(BStr("Content-Type"), BStr("application/xml"));
    ASSERT_EQ(request_->send(Variant(ComPtr<IDispatch>(DocumentOf("<a/>")))), S_OK);
    EXPECT_EQ(server_.lastReceived().headers.find("Content-Type"), "application/xml");
}

TEST_F(ServerXmlHttp, ErrorStatusesAreReportedAsStatuses)
{
    struct Case {
        const char* path;
        long status;
        const char* text;
    };
    const Case cases[] = {{"/status/404", 404, "Not Found"}, {"/status/500", 500, "Internal Server Error"}};
    // request_ is opened again for the second case, so a completed request can be reused; an error
    // status still lets send succeed.
    for (const Case& c : cases) {
        ASSERT_EQ(openAndSend("GET", c.path), S_OK) << c.path;
        EXPECT_EQ(status(), c.status);
        BStr text;
        request_->get_statusText(&text);
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(responseText(), "error page");
    }
}

TEST_F(ServerXmlHttp, RedirectsAreFollowed)
{
    ASSERT_EQ(openAndSend("GET", "/redirect/2"), S_OK);
    EXPECT_EQ(status(), 200);
    EXPECT_EQ(responseText(), "arrived");
}

TEST_F(ServerXmlHttp, ResponseXmlIsTheAnswerAsADocument)
{
    ASSERT_EQ(openAndSend("GET", "/doc.xml"), S_OK);
    ComPtr<IXMLDOMDocument> document, again;
    ASSERT_EQ(request_->get_responseXML(document.put()), S_OK);
    ComPtr<IXMLDOMNodeList> items;
    ASSERT_EQ(document->selectNodes(BStr("/doc/item"), items.put()), S_OK);
    long count = 0;
    items->get_length(&count);
    EXPECT_EQ(count, 2);
    // The second call returns the same document object rather than a new parse.
    request_->get_responseXML(again.put());
    EXPECT_EQ(IdentityOf(again.get()), IdentityOf(document.get()));
}

TEST_F(ServerXmlHttp, ResponseXmlOfTextIsAnEmptyDocumentWithAParseError)
{
    ASSERT_EQ(openAndSend("GET", "/hello.txt"), S_OK);
    ComPtr<IXMLDOMDocument> document;
    // A body that is not XML still yields a document, one with no root element and a nonzero parse
    // error code.
    ASSERT_EQ(request_->get_responseXML(document.put()), S_OK);
    ComPtr<IXMLDOMElement> root;
    document->get_documentElement(root.put());
    EXPECT_FALSE(root);
    ComPtr<IXMLDOMParseError> error;
    document->get_parseError(error.put());
    long code = 0;
    error->get_errorCode(&code);
    EXPECT_NE(code, 0);
}

TEST_F(ServerXmlHttp, FailedExchangesFailSendWithCodeAndUrl)
{
    struct Case {
        const char* name;
        std::string url;
        long receiveTimeout;
        HRESULT result;
    };
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/", 0,
         INET_E_CANNOT_CONNECT},
        {"never answers", server_.url("/silent"), 300, INET_E_CONNECTION_TIMEOUT},
        {"redirect loop", server_.url("/loop"), 0, INET_E_REDIRECT_FAILED},
        {"cut short", server_.url("/cut"), 0, INET_E_DOWNLOAD_FAILURE},
    };
    // Each case uses a new request so no state carries over between cases; setTimeouts' fourth
    // argument, the receive limit, is 300 ms only for the route that never answers.
    for (const Case& c : cases) {
        ComPtr<IServerXMLHTTPRequest> request;
        ASSERT_EQ(CreateInstance("Msxml2.ServerXMLHTTP.4.0", request), S_OK);
        request->setTimeouts(0, 200, 0, c.receiveTimeout);
        ASSERT_EQ(request->open(BStr("GET"), BStr(c.url), kSynchronous, {}, {}), S_OK);
        // A failed exchange makes send return the failure code and leave a description naming the
        // URL. The request still ends in READYSTATE_COMPLETE, and get_status then returns the same
        // code.
        EXPECT_EQ(request->send({}), c.result) << c.name;
        EXPECT_NE(error_info::Take().find(c.url), std::string::npos) << c.name;
        long state = 0, statusValue = 0;
        request->get_readyState(&state);
        EXPECT_EQ(state, READYSTATE_COMPLETE) << c.name;
        EXPECT_EQ(request->get_status(&statusValue), c.result) << c.name;
    }
}

TEST_F(ServerXmlHttp, AsynchronousSendWithoutAHostLoopCompletesAtOnce)
{
    auto recorder = MakeObject<CReadyStateRecorder>(request_.get());
    request_->put_onreadystatechange(recorder.get());
    // send with async true still finishes here: waitForResponse reports completion, the handler
    // has heard all four states and the text is ready.
    ASSERT_EQ(openAndSend("GET", "/hello.txt", {}, kAsynchronous), S_OK);
    VARIANT_BOOL completed = VARIANT_FALSE;
    EXPECT_EQ(request_->waitForResponse(Variant(5), &completed), S_OK);
    EXPECT_EQ(completed, VARIANT_TRUE);
    EXPECT_EQ(recorder->states(), (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(responseText(), "hello");
}

TEST_F(ServerXmlHttp, MisuseFailsWithAReason)
{
    struct Case {
        const char* name;
        std::function<HRESULT(IServerXMLHTTPRequest&)> call;
        HRESULT result;
    };
    const std::string hello = server_.url("/hello.txt");
    // opened and sent bring a fresh request to the opened or finished state before the call under
    // test; sent gives E_FAIL if open itself fails.
    auto opened = [hello](IServerXMLHTTPRequest& r) {
        return r.open(BStr("GET"), BStr(hello), kSynchronous, {}, {});
    };
    auto sent = [opened](IServerXMLHTTPRequest& r) { return FAILED(opened(r)) ? E_FAIL : r.send({}); };
    // Order errors give E_UNEXPECTED: send or a field before open, or a field or second send after
    // send. Status after open but before send gives E_PENDING. A relative or file URL, a method
    // with a space, a field value with a line break, or an IDispatch body that is not a DOM
    // document gives E_INVALIDARG.
    const Case cases[] = {
        {"send before open", [](IServerXMLHTTPRequest& r) { return r.send({}); }, E_UNEXPECTED},
        {"header before open",
         [](IServerXMLHTTPRequest& r) { return r.setRequestHeader(BStr("A"), BStr("b")); }, E_UNEXPECTED},
        {"header after send",
         [sent](IServerXMLHTTPRequest& r) {
             sent(r);
             return r.setRequestHeader(BStr("A"), BStr("b"));
         },
         E_UNEXPECTED},
        {"send twice",
         [sent](IServerXMLHTTPRequest& r) {
             sent(r);
             return r.send({});
         },
         E_UNEXPECTED},
        {"status before send",
         [opened](IServerXMLHTTPRequest& r) {
             long s;
             opened(r);
             return r.get_status(&s);
         },
         E_PENDING},
        {"relative URL", [](IServerXMLHTTPRequest& r) { return r.open(BStr("GET"), BStr("/x"), {}, {}, {}); },
         E_INVALIDARG},
        {"file URL",
         [](IServerXMLHTTPRequest& r) {
             return r.open(BStr("GET"), BStr("file:///etc/hostname"), {}, {}, {});
         },
         E_INVALIDARG},
        {"bad method",
         [hello](IServerXMLHTTPRequest& r) { return r.open(BStr("GET X"), BStr(hello), {}, {}, {}); },
         E_INVALIDARG},
        {"line break in a field",
         [opened](IServerXMLHTTPRequest& r) {
             opened(r);
             return r.setRequestHeader(BStr("A"), BStr("b\r\nC: d"));
         },
         E_INVALIDARG},
        {"body that is no document",
         [opened](IServerXMLHTTPRequest& r) {
             opened(r);
             auto other = MakeObject<CReadyStateRecorder>(&r);
             return r.send(Variant(ComPtr<IDispatch>(other)));
         },
         E_INVALIDARG},
    };
    for (const Case& c : cases) {
        ComPtr<IServerXMLHTTPRequest> request;
        ASSERT_EQ(CreateInstance("Msxml2.ServerXMLHTTP.4.0", request), S_OK);
        // Clearing first means the description checked below was left during this case, not by an
        // earlier one.
        error_info::Clear();
        EXPECT_EQ(c.call(*request), c.result) << c.name;
        EXPECT_FALSE(error_info::Take().empty()) << c.name;
    }
}

TEST_F(ServerXmlHttp, AbortForgetsTheAnswer)
{
    ASSERT_EQ(openAndSend("GET", "/hello.txt"), S_OK);
    // abort returns the request to READYSTATE_UNINITIALIZED and discards the answer, so status
    // reads as E_PENDING, as before any send.
    EXPECT_EQ(request_->abort(), S_OK);
    EXPECT_EQ(readyState(), READYSTATE_UNINITIALIZED);
    long value = 0;
    EXPECT_EQ(request_->get_status(&value), E_PENDING);
}

TEST_F(ServerXmlHttp, AHandlerThatAbortsOnSendStopsTheExchange)
{
    auto recorder = MakeObject<CReadyStateRecorder>(request_.get(), [this](long state) {
        // Aborting from the handler when it hears READYSTATE_LOADED stops the exchange: the states
        // stop at 1, 2, send still returns S_OK and the server never receives the request.
        if (state == READYSTATE_LOADED) request_->abort();
    });
    request_->put_onreadystatechange(recorder.get());
    ASSERT_EQ(openAndSend("GET", "/hello.txt"), S_OK);
    EXPECT_EQ(readyState(), READYSTATE_UNINITIALIZED);
    EXPECT_EQ(recorder->states(), (std::vector<long>{1, 2}));
    EXPECT_TRUE(server_.received().empty());
}

TEST_F(ServerXmlHttp, ScriptReachesTheRequestByName)
{
    auto recorder = MakeObject<CReadyStateRecorder>(request_.get());
    Variant ignored, status, text, state;
    // Every call goes through IDispatch by name, in any case. open gets only a method and a URL,
    // and the status read right after send shows the exchange already finished.
    ASSERT_EQ(InvokeByName(request_.get(), "onreadystatechange", DISPATCH_PROPERTYPUT,
                           {Variant(ComPtr<IDispatch>(recorder))}, nullptr),
              S_OK);
    ASSERT_EQ(InvokeByName(request_.get(), "OPEN", DISPATCH_METHOD,
                           {Variant("GET"), Variant(server_.url("/page"))}, &ignored),
              S_OK);
    ASSERT_EQ(InvokeByName(request_.get(), "send", DISPATCH_METHOD, {}, &ignored), S_OK);
    ASSERT_EQ(InvokeByName(request_.get(), "status", DISPATCH_PROPERTYGET, {}, &status), S_OK);
    ASSERT_EQ(InvokeByName(request_.get(), "responseText", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    ASSERT_EQ(InvokeByName(request_.get(), "readyState", DISPATCH_PROPERTYGET, {}, &state), S_OK);
    EXPECT_EQ(status.asInt(), 200);
    EXPECT_EQ(text.asString().str(), "<html><body>page</body></html>");
    EXPECT_EQ(state.asInt(), READYSTATE_COMPLETE);
    EXPECT_EQ(recorder->states().back(), READYSTATE_COMPLETE);
}

TEST_F(ServerXmlHttp, ResponseTextIsDecodedByItsCharset)
{
    ASSERT_EQ(openAndSend("GET", "/latin1"), S_OK);
    // responseText converts the body by the charset the /latin1 route declares.
    EXPECT_EQ(responseText(), "caf\xC3\xA9");
}
