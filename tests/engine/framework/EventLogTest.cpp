/*
 * Checks the log line an event system writes to the diagnostic channel "events" for each dispatch:
 * the type, the target's id (or its tag name when it has none), a phase word, and allowed or
 * prevented, joined by tabs. CReportingWindow passes every IHTMLWindow2 call and any other
 * interface query through to the page's real window, and answers IPageDiagnostics itself, keeping
 * the written lines and counting IsRecording calls. EventLogTest::reportingSystem wraps the window
 * and creates a CEventSystem over the wrapper. dispatchIn points the fixture's system at that
 * event system before dispatching, so the event is made there. Each test unloads the page at its
 * end.
 */
#include <gtest/gtest.h>

#include "engine/framework/EventSystemAccess.h"
#include "host/page/CHTMLWindow.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/browser/IPageDiagnostics.h"
#include "tests/engine/framework/EventTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// The page's window with report channels: everything else is the real
// window's, so the event system subscribes to its unload and reads its
// events. Records the lines written to the channel "events".
class CReportingWindow final : public ComObject<IHTMLWindow2, IPageDiagnostics> {
public:
    // Holds a reference to the real window; recording decides both whether the "events" channel is
    // reported as recorded and whether its lines are kept.
    CReportingWindow(ComPtr<IHTMLWindow2> window, bool recording)
        : window_(std::move(window)), recording_(recording)
    {
    }

    // The dispatch and window methods from here down only forward to the wrapped window, so script
    // and page behaviour stay the real window's.
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override
    {
        return window_->GetIDsOfNames(name, id);
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override
    {
        return window_->Invoke(id, flags, arguments, result);
    }
    HRESULT get_document(IHTMLDocument2** document) override { return window_->get_document(document); }
    HRESULT get_event(IHTMLEventObj** event) override { return window_->get_event(event); }
    HRESULT execScript(const BStr& code, const BStr& language, Variant* result) override
    {
        return window_->execScript(code, language, result);
    }
    HRESULT setTimeout(const Variant& code, std::int32_t milliseconds, const Variant* language,
                       std::int32_t* id) override
    {
        return window_->setTimeout(code, milliseconds, language, id);
    }
    HRESULT clearTimeout(std::int32_t id) override { return window_->clearTimeout(id); }
    HRESULT alert(const BStr& message) override { return window_->alert(message); }
    HRESULT confirm(const BStr& message, VARIANT_BOOL* confirmed) override
    {
        return window_->confirm(message, confirmed);
    }
    HRESULT prompt(const BStr& message, const BStr& defaultAnswer, Variant* answer) override
    {
        return window_->prompt(message, defaultAnswer, answer);
    }
    HRESULT open(const BStr& url, const BStr& name, const BStr& features, VARIANT_BOOL replace,
                 IHTMLWindow2** window) override
    {
        return window_->open(url, name, features, replace, window);
    }
    HRESULT close() override { return window_->close(); }
    HRESULT get_dialogArguments(Variant* arguments) override
    {
        return window_->get_dialogArguments(arguments);
    }
    HRESULT navigate(const BStr& url) override { return window_->navigate(url); }
    HRESULT get_onunload(Variant* handler) override { return window_->get_onunload(handler); }
    HRESULT put_onunload(const Variant& handler) override { return window_->put_onunload(handler); }
    HRESULT get_onload(Variant* handler) override { return window_->get_onload(handler); }
    HRESULT put_onload(const Variant& handler) override { return window_->put_onload(handler); }

    // Keeps a line only for the exact channel name "events" while recording; any other channel,
    // and every line when not recording, gets S_FALSE and is dropped.
    HRESULT WriteLine(const BStr& channel, const BStr& line) override
    {
        if (channel.str() != "events" || !recording_) return S_FALSE;
        lines.push_back(line.str());
        return S_OK;
    }
    // Counts every question whatever the channel, so a test can check how often the event system
    // asks before writing.
    HRESULT IsRecording(const BStr& channel, VARIANT_BOOL* recording) override
    {
        ++recordingQuestions;
        *recording = ToVariantBool(recording_ && channel.str() == "events");
        return S_OK;
    }
    // Registering diagnostic sources is not supported by this window.
    HRESULT AddSource(const BStr&, IDiagnosticSource*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT RemoveSource(std::int32_t) override { return E_NOTIMPL; }

    // Public so tests can compare what was written and how often recording was asked about.
    Lines lines;
    int recordingQuestions = 0;

protected:
    // The window's event source and its other interfaces.
    HRESULT QueryOtherInterface(const IID& iid, void** object) override
    {
        return window_->QueryInterface(iid, object);
    }

private:
    ComPtr<IHTMLWindow2> window_;
    bool recording_;
};

class EventLogTest : public EventPageTest {
protected:
    // An event system of the page's window that reports to `reporting`.
    ComPtr<CEventSystem> reportingSystem(bool recording)
    {
        // Replaces any earlier wrapper, so reporting always refers to the window of the most
        // recently made event system.
        reporting = MakeObject<CReportingWindow>(
            ComPtr<IHTMLWindow2>(static_cast<IHTMLWindow2*>(&loaded.page->windowObject())), recording);
        ComPtr<CEventSystem> made;
        // A failed Create is recorded as a test failure, and made is returned as it stands.
        EXPECT_EQ(CEventSystem::Create(reporting.get(), made), S_OK);
        return made;
    }
    bool dispatchIn(CEventSystem& at, const std::string& id, const std::string& type)
    {
        // The assignment outlasts the call, so later fixture helpers also work on this event
        // system.
        system = ComPtr<CEventSystem>(&at);  // event() makes its events there
        // Starts false, so a dispatch that never writes the flag reads as prevented.
        VARIANT_BOOL allowed = VARIANT_FALSE;
        EXPECT_EQ(at.RunDispatch(element(id).get(), event(type).get(), &allowed), S_OK);
        return allowed != VARIANT_FALSE;
    }

    ComPtr<CReportingWindow> reporting;
};

TEST_F(EventLogTest, EachDispatchWritesALineInTheOrderTheDispatchesStarted)
{
    // The listeners go on the reporting system, not the fixture's, so their dispatches run through
    // the wrapped window.
    ComPtr<CEventSystem> reported = reportingSystem(true);
    auto add = [&](const std::string& id, const std::string& type, bool capture,
                   CRecordingListener::Action action = {}) {
        reported->AddListener(element(id).get(), BStr(type), listener(id, std::move(action)).get(),
                              ToVariantBool(capture));
    };
    // b's DOMActivate listener starts two more dispatches while the first is still running; their
    // lines follow the DOMActivate line although they finish before it.
    add("b", "DOMActivate", false, [&](IDOMEventObject*) {
        dispatchIn(*reported, "mid", "xforms-focus");
        dispatchIn(*reported, "outer", "xforms-submit");
    });
    add("mid", "xforms-focus", false, [](IDOMEventObject* event) { event->stopPropagation(); });
    add("outer", "xforms-submit", false, [](IDOMEventObject* event) { event->preventDefault(); });
    // A capture listener on outer stops the xforms-rebuild dispatch before it reaches b, which the
    // log shows as the phase word capture.
    add("outer", "xforms-rebuild", true, [](IDOMEventObject* event) { event->stopPropagation(); });

    struct Dispatch {
        std::string id;
        std::string type;
    };
    // Only these three dispatches start from the test; the other two lines come from the nested
    // dispatches.
    const Dispatch dispatches[] = {{"b", "DOMActivate"}, {"b", "xforms-rebuild"}, {"b", "click"}};
    for (const Dispatch& each : dispatches) dispatchIn(*reported, each.id, each.type);

    // Five lines: the nested xforms-focus is stopped at its target mid, and the nested
    // xforms-submit is prevented by outer's listener.
    EXPECT_EQ(reporting->lines, (Lines{
                                    "DOMActivate\tb\tbubble\tallowed",
                                    "xforms-focus\tmid\ttarget\tallowed",
                                    "xforms-submit\touter\tbubble\tprevented",
                                    "xforms-rebuild\tb\tcapture\tallowed",
                                    "click\tb\ttarget\tallowed",
                                }));
    loaded.page->unload();
}

TEST_F(EventLogTest, AnElementWithoutIdIsNamedByItsTagAndAnUnrecordedChannelGetsNothing)
{
    ComPtr<CEventSystem> reported = reportingSystem(true);
    ComPtr<IHTMLElement> html = element("b");
    // Climbs parent by parent from b until the call fails or yields no parent, leaving html at the
    // topmost element.
    for (ComPtr<IHTMLElement> parent; SUCCEEDED(html->get_parentElement(parent.put())) && parent;)
        html = parent;
    ComPtr<IDOMEventObject> ready;
    // CreateEvent gets a null type; the type comes from initEvent, here bubbling and not
    // cancelable.
    reported->CreateEvent(BStr(), ready.put());
    ready->initEvent(BStr("xforms-ready"), VARIANT_TRUE, VARIANT_FALSE);
    VARIANT_BOOL allowed = VARIANT_FALSE;
    reported->RunDispatch(html.get(), ready.get(), &allowed);
    // The topmost element has no id, so the line names it by its tag, HTML.
    EXPECT_EQ(reporting->lines, Lines{"xforms-ready\tHTML\ttarget\tallowed"});

    // A second wrapper replaces reporting; it answers false for every channel, so this system is
    // told the channel is not recorded.
    ComPtr<CEventSystem> silent = reportingSystem(false);
    dispatchIn(*silent, "b", "DOMActivate");
    // Exactly one question reaches the new window over creating the system and one dispatch, and
    // no line is written.
    EXPECT_EQ(reporting->recordingQuestions, 1);
    EXPECT_EQ(reporting->lines, Lines{});
    loaded.page->unload();
}

}  // namespace
