/*
 * Tests that ServerXMLHTTP requests and DOM document loads go through the host thread's networking
 * on the fixture's event loop. An asynchronous send returns with the request at READYSTATE_LOADED,
 * and the answer is delivered only when the loop is settled. waitForResponse can drive a transfer
 * to the end or give up after its time. Abort, releasing a request mid-transfer, connection
 * failures and the teardown of a networking object are each checked through the ready states that
 * CReadyStateRecorder saw.
 */
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/IServerXMLHTTPRequest.h"
#include "platform/net/InternetErrors.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "tests/host/net/HostNetFixture.h"
#include "tests/platform/net/CReadyStateRecorder.h"

namespace {

// Adds to the fixture one ServerXMLHTTP request whose readystatechange notifications go to a
// recorder, so each test can compare the full sequence of states it passed through.
class HostRequests : public HostNetFixture {
protected:
    HostRequests()
    {
        EXPECT_EQ(CreateInstance("Msxml2.ServerXMLHTTP.4.0", request_), S_OK);
        recorder_ = MakeObject<CReadyStateRecorder>(request_.get());
        request_->put_onreadystatechange(recorder_.get());
    }

    // Opens a GET with the async flag set to true and sends it with no body; an ASSERT failure
    // here returns only from this helper, not from the calling test.
    void sendAsync(const std::string& path)
    {
        ASSERT_EQ(request_->open(BStr("GET"), BStr(server_.url(path)), Variant(true), {}, {}), S_OK);
        ASSERT_EQ(request_->send({}), S_OK);
    }

    // The HRESULT is not checked, so -1 comes back unchanged if get_readyState does not write the
    // value, and the test's comparison then fails.
    long readyState()
    {
        long state = -1;
        request_->get_readyState(&state);
        return state;
    }

    ComPtr<IServerXMLHTTPRequest> request_;
    ComPtr<CReadyStateRecorder> recorder_;
};

// kSentStates is what the recorder holds when an asynchronous send has returned; kEveryState is
// the whole sequence up to completion.
const std::vector<long> kSentStates{1, 2};
const std::vector<long> kEveryState{1, 2, 3, 4};

}  // namespace

TEST_F(HostRequests, AnAsynchronousAnswerArrivesInsideTheLoop)
{
    sendAsync("/hello.txt");
    EXPECT_EQ(readyState(), READYSTATE_LOADED);
    EXPECT_EQ(recorder_->states(), kSentStates);
    // Only settling the loop lets the transfer finish; before it, the recorder has just states 1
    // and 2.
    loop_.settle();
    EXPECT_EQ(readyState(), READYSTATE_COMPLETE);
    EXPECT_EQ(recorder_->states(), kEveryState);
    BStr text;
    request_->get_responseText(&text);
    EXPECT_EQ(text.str(), "hello");
}

TEST_F(HostRequests, WaitForResponseDrivesTheTransfer)
{
    sendAsync("/page");
    VARIANT_BOOL completed = VARIANT_FALSE;
    // With an empty timeout, waitForResponse runs the transfer itself, so the completion states
    // arrive without settling the loop.
    EXPECT_EQ(request_->waitForResponse({}, &completed), S_OK);
    EXPECT_EQ(completed, VARIANT_TRUE);
    EXPECT_EQ(recorder_->states(), kEveryState);
}

TEST_F(HostRequests, WaitForResponseGivesUpAfterItsTimeAndAbortEndsTheExchange)
{
    request_->setTimeouts(0, 5000, 0, 0);
    // /silent never answers, so the 0.2-second wait must run out: the call still returns S_OK and
    // reports completion through completed being false.
    sendAsync("/silent");
    VARIANT_BOOL completed = VARIANT_TRUE;
    EXPECT_EQ(request_->waitForResponse(Variant(0.2), &completed), S_OK);
    EXPECT_EQ(completed, VARIANT_FALSE);
    EXPECT_EQ(request_->abort(), S_OK);
    // Settling after abort shows that no late answer arrives: the state drops to uninitialised and
    // the recorder never hears states 3 or 4.
    loop_.settle();
    EXPECT_EQ(readyState(), READYSTATE_UNINITIALIZED);
    EXPECT_EQ(recorder_->states(), kSentStates);
}

TEST_F(HostRequests, AnAbortedExchangeNeverCompletes)
{
    sendAsync("/hello.txt");
    request_->abort();
    loop_.settle();
    EXPECT_EQ(readyState(), READYSTATE_UNINITIALIZED);
    EXPECT_EQ(recorder_->states(), kSentStates);
}

TEST_F(HostRequests, ARequestReleasedInFlightStillCompletes)
{
    sendAsync("/hello.txt");
    // Dropping the test's reference mid-transfer does not cancel the exchange; the recorder still
    // hears it through to completion.
    request_.reset();
    loop_.settle();
    EXPECT_EQ(recorder_->states(), kEveryState);
}

TEST_F(HostRequests, AFailedAsynchronousExchangeCompletesWithItsError)
{
    // UnusedPort gives a port with no listener, so the connection is refused, yet the request
    // still reaches COMPLETE, get_status returns the connect error and the error info names the
    // host.
    ASSERT_EQ(
        request_->open(BStr("GET"), BStr("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort())),
                       Variant(true), {}, {}),
        S_OK);
    ASSERT_EQ(request_->send({}), S_OK);
    loop_.settle();
    EXPECT_EQ(readyState(), READYSTATE_COMPLETE);
    long status = 0;
    EXPECT_EQ(request_->get_status(&status), INET_E_CANNOT_CONNECT);
    EXPECT_NE(error_info::Take().find("127.0.0.1"), std::string::npos);
}

TEST_F(HostRequests, WhenTheNetworkingGoesTheThreadSendsSynchronouslyAgain)
{
    ComPtr<IServerXMLHTTPRequest> pending;
    ASSERT_EQ(CreateInstance("Msxml2.ServerXMLHTTP.4.0", pending), S_OK);
    {
        // A second networking object on the same loop exists only for this block; a request sent
        // while it lives never completes once it is gone, and after that the fixture's request
        // completes before send returns, with no settle.
        HostNetworking inner(loop_);
        pending->open(BStr("GET"), BStr(server_.url("/hello.txt")), Variant(true), {}, {});
        pending->send({});
    }
    loop_.settle();
    VARIANT_BOOL completed = VARIANT_TRUE;
    pending->waitForResponse(Variant(1), &completed);
    EXPECT_EQ(completed, VARIANT_FALSE);
    sendAsync("/hello.txt");
    EXPECT_EQ(readyState(), READYSTATE_COMPLETE);
}

TEST_F(HostNetFixture, XmlDocumentsLoadOverHttp)
{
    ComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(CreateInstance("Msxml2.DOMDocument.4.0", document), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The error info is streamed only if the load fails, to show why.
    ASSERT_EQ(document->load(Variant(server_.url("/doc.xml")), &loaded), S_OK) << error_info::Take();
    EXPECT_EQ(loaded, VARIANT_TRUE);
    ComPtr<IXMLDOMElement> root;
    document->get_documentElement(root.put());
    ASSERT_TRUE(root);
    BStr name;
    root->get_nodeName(&name);
    EXPECT_EQ(name.str(), "doc");

    // An HTTP error answer makes load return S_FALSE with loaded false, and the status line goes
    // into the error info.
    EXPECT_EQ(document->load(Variant(server_.url("/status/404")), &loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    EXPECT_NE(error_info::Take().find("HTTP 404 Not Found"), std::string::npos);
}
