/*
 * Exercises event dispatch on a loaded page: handlers added with attachEvent, fireEvent, bubbling
 * up to the document and the window, cancelBubble and returnValue, connection-point sinks, the
 * default actions of check boxes and radio buttons, and focus moves. PageEventsTest loads
 * kNestedPage fresh for each test and names every handler it makes. The tests rely on each
 * handler's name landing in the shared calls vector when it is invoked, so the order of calls is
 * the order of dispatch. A handler that inspects the event reads window.event while it runs, since
 * currentEvent shows it is empty afterwards.
 */
#include <gtest/gtest.h>

#include "host/events/HtmlEventNames.h"
#include "host/page/CHTMLDocument.h"
#include "host/page/CHTMLWindow.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLDocument4.h"
#include "platform/browser/IHTMLElement2.h"
#include "platform/browser/IHTMLElement3.h"
#include "platform/browser/IHTMLEventObj.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/browser/IHTMLWindow3.h"
#include "platform/com/IConnectionPoint.h"
#include "tests/host/page/PageTestSupport.h"

namespace {

// Button b sits inside p mid inside div outer, so a click on b has three element stops before the
// document and the window. The two radios share the name r, and r1 starts checked, so clicking r2
// must clear r1.
constexpr std::string_view kNestedPage =
    R"(<body><div id="outer"><p id="mid"><button id="b">go</button></p></div>)"
    R"(<input type="checkbox" id="box"><input type="radio" name="r" id="r1" checked><input type="radio" name="r" id="r2">)"
    R"(<input id="text"></body>)";

class PageEventsTest : public ::testing::Test {
protected:
    // When an action is given, its returned Variant becomes the handler's result; the tests use a
    // false Variant to cancel. The name is recorded before the action runs, which is why "b"
    // precedes "key 13" in one test.
    ComPtr<IDispatch> handler(const std::string& name, CRecordingHandler::Action action = {})
    {
        return ComPtr<IDispatch>(MakeObject<CRecordingHandler>(calls, name, std::move(action)));
    }
    void attach(const std::string& id, const std::string& event, const ComPtr<IDispatch>& listener)
    {
        // The result out-parameter is nullptr, so attach does not report whether attachEvent
        // succeeded.
        loaded.element(id).query<IHTMLElement2>()->attachEvent(BStr(event), listener.get(), nullptr);
    }
    // The type and source element id of window.event, read while a handler runs.
    std::string currentEvent()
    {
        ComPtr<IHTMLEventObj> event;
        loaded.page->windowObject().get_event(event.put());
        // With no event in progress get_event leaves the pointer empty, and the result is "none";
        // the sink test checks this after dispatch ends.
        if (!event) return "none";
        BStr type, id;
        ComPtr<IHTMLElement> source;
        event->get_type(&type);
        event->get_srcElement(source.put());
        // An event with no source element gives "type@" with an empty id.
        if (source) source->get_id(&id);
        return type.str() + "@" + id.str();
    }
    bool fire(const std::string& id, const std::string& event, const Variant* model = nullptr)
    {
        VARIANT_BOOL proceeded = VARIANT_FALSE;
        // EXPECT rather than ASSERT, so a failed fireEvent records a failure and fire still
        // returns false, because proceeded starts as VARIANT_FALSE.
        EXPECT_EQ(loaded.element(id).query<IHTMLElement3>()->fireEvent(BStr(event), model, &proceeded), S_OK);
        return proceeded != VARIANT_FALSE;
    }

    // A fresh page per test keeps handlers attached in one test from ever reaching another.
    LoadedPage loaded{kNestedPage};
    std::vector<std::string> calls;
};

TEST_F(PageEventsTest, AnEventClimbsFromItsSourceThroughEveryAncestorToTheDocumentAndWindow)
{
    for (const char* id : {"b", "mid", "outer"}) attach(id, "onclick", handler(id));
    loaded.page->htmlDocument().attachEvent(BStr("onclick"), handler("document").get(), nullptr);
    loaded.page->windowObject().attachEvent(BStr("onclick"), handler("window").get(), nullptr);
    // True because no handler cancels; the expected order is the three elements from the source
    // outward, then document, then window.
    EXPECT_TRUE(fire("b", "onclick"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "mid", "outer", "document", "window"}));
}

TEST_F(PageEventsTest, CancelBubbleStopsTheClimbAfterTheCurrentStopAndReturnValueFalseCancels)
{
    // Both flags go on the one live window.event. The empty Variant this returns does not cancel;
    // returnValue false is what makes fire return false.
    auto stop = [this](const DispatchArguments&, DISPID) {
        ComPtr<IHTMLEventObj> event;
        loaded.page->windowObject().get_event(event.put());
        event->put_cancelBubble(VARIANT_TRUE);
        event->put_returnValue(Variant(false));
        return Variant();
    };
    attach("b", "onclick", handler("b"));
    attach("mid", "onclick", handler("mid-stops", stop));
    // cancelBubble only stops the climb past mid, so mid's second handler still runs while outer
    // is never called.
    attach("mid", "onclick", handler("mid-second"));
    attach("outer", "onclick", handler("outer"));
    EXPECT_FALSE(fire("b", "onclick"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "mid-stops", "mid-second"}));
}

TEST_F(PageEventsTest, AHandlerReturningFalseCancelsTheDefaultActionAndDetachedHandlersAreNotCalled)
{
    // Returning false from a handler cancels just as setting returnValue false does.
    ComPtr<IDispatch> refuses =
        handler("refuses", [](const DispatchArguments&, DISPID) { return Variant(false); });
    attach("b", "onclick", refuses);
    EXPECT_FALSE(fire("b", "onclick"));
    loaded.element("b").query<IHTMLElement2>()->detachEvent(BStr("onclick"), refuses.get());
    EXPECT_TRUE(fire("b", "onclick"));
    // Only the first fire reached "refuses"; after detachEvent the second fire proceeds and calls
    // nothing.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PageEventsTest, SinksHearEveryEventOfTheirElementAndItsDescendantsWithWindowEventSet)
{
    std::vector<std::string> seen;
    // Advises a sink on the element's elementEvents point that records
    // id:member:window.event:argument count. The point and cookie are returned so the caller can
    // unadvise; outer's pair is dropped and stays connected for the whole test.
    auto subscribe = [&](const std::string& id) {
        ComPtr<IConnectionPoint> point;
        loaded.element(id).query<IConnectionPointContainer>()->FindConnectionPoint(
            html_event_names::elementEvents, point.put());
        std::uint32_t cookie = 0;
        point->Advise(handler(id,
                              [&, id](const DispatchArguments& arguments, DISPID member) {
                                  seen.push_back(id + ":" + std::to_string(member) + ":" + currentEvent() +
                                                 ":" + std::to_string(arguments.size()));
                                  return Variant();
                              })
                          .get(),
                      &cookie);
        return std::make_pair(point, cookie);
    };
    auto [buttonPoint, buttonCookie] = subscribe("b");
    subscribe("outer");
    fire("b", "onfocusin");
    // One focusin fired on b reaches b's sink and then outer's, each seeing source b and one
    // argument. The member number the sink receives differs between focusin and the click below.
    EXPECT_EQ(seen, (std::vector<std::string>{"b:1048:focusin@b:1", "outer:1048:focusin@b:1"}));
    EXPECT_EQ(currentEvent(), "none") << "window.event is cleared after the event";

    seen.clear();
    ASSERT_EQ(buttonPoint->Unadvise(buttonCookie), S_OK);
    // A cookie that was already unadvised is refused with E_INVALIDARG.
    EXPECT_EQ(buttonPoint->Unadvise(buttonCookie), E_INVALIDARG);
    fire("b", "onclick");
    // With b's sink gone, only outer hears the click that bubbles up from b.
    EXPECT_EQ(seen, (std::vector<std::string>{"outer:-600:click@b:1"}));
}

TEST_F(PageEventsTest, FireEventKeepsThePresetPropertiesOfItsEventObject)
{
    attach("b", "onkeydown", handler("b", [this](const DispatchArguments&, DISPID) {
               ComPtr<IHTMLEventObj> event;
               loaded.page->windowObject().get_event(event.put());
               std::int32_t key = 0;
               event->get_keyCode(&key);
               calls.push_back("key " + std::to_string(key));
               return Variant();
           }));
    attach("mid", "onkeydown", handler("mid"));
    ComPtr<IHTMLEventObj> preset;
    // The preset object already carries cancelBubble and keyCode 13. Passed as the model, it makes
    // b's handler read 13 and stops the climb before mid.
    loaded.page->htmlDocument().createEventObject(nullptr, preset.put());
    preset->put_cancelBubble(VARIANT_TRUE);
    preset->put_keyCode(13);
    const Variant model{ComPtr<IDispatch>(preset)};
    fire("b", "onkeydown", &model);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "key 13"}));
}

TEST_F(PageEventsTest, ClickingACheckBoxTogglesItUnlessAHandlerCancelsAndRadioButtonsExcludeEachOther)
{
    std::vector<std::string> states;
    // The recorded "true" shows the check box toggles before click handlers run; onchange then
    // follows.
    attach("box", "onclick", handler("box", [&](const DispatchArguments&, DISPID) {
               states.push_back(PropertyText(loaded.element("box").get(), "checked"));
               return Variant();
           }));
    attach("box", "onchange", handler("changed"));
    loaded.element("box")->click();
    EXPECT_EQ(states, (std::vector<std::string>{"true"})) << "the handler sees the new state";
    EXPECT_EQ(PropertyText(loaded.element("box").get(), "checked"), "true");
    EXPECT_EQ(calls.back(), "changed");

    // Added after the recorder: the click toggles box to false, refuses cancels it, and box
    // returns to true.
    attach("box", "onclick",
           handler("refuses", [](const DispatchArguments&, DISPID) { return Variant(false); }));
    loaded.element("box")->click();
    EXPECT_EQ(PropertyText(loaded.element("box").get(), "checked"), "true")
        << "a cancelled click puts it back";

    // Checking r2 unchecks r1 in the same name group.
    loaded.element("r2")->click();
    EXPECT_EQ(PropertyText(loaded.element("r1").get(), "checked"), "false");
    EXPECT_EQ(PropertyText(loaded.element("r2").get(), "checked"), "true");
}

TEST_F(PageEventsTest, FocusMovesWithBlurAndDeactivateTellingWhereItGoes)
{
    std::vector<std::string> seen;
    for (const char* type : {"onfocus", "onblur", "onfocusin", "onfocusout", "ondeactivate"}) {
        for (const char* id : {"b", "text"}) {
            // One recorder per event type on both b and text. type + 2 drops the "on" prefix, and
            // "->id" is added only when toElement is set.
            attach(id, type, handler(id, [&, type, id](const DispatchArguments&, DISPID) {
                       ComPtr<IHTMLEventObj> event;
                       loaded.page->windowObject().get_event(event.put());
                       ComPtr<IHTMLElement> to;
                       event->get_toElement(to.put());
                       BStr toId;
                       if (to) to->get_id(&toId);
                       seen.push_back(std::string(id) + "." + (type + 2) +
                                      (toId.str().empty() ? "" : "->" + toId.str()));
                       return Variant();
                   }));
        }
    }
    loaded.element("b").query<IHTMLElement2>()->focus();
    loaded.element("text").query<IHTMLElement2>()->focus();
    // Focusing b gives focus then focusin with no target. Moving to text gives b deactivate, blur
    // and focusout, each naming text, then text focus and focusin.
    const std::vector<std::string> expected{"b.focus",      "b.focusin",        "b.deactivate->text",
                                            "b.blur->text", "b.focusout->text", "text.focus",
                                            "text.focusin"};
    EXPECT_EQ(seen, expected);
    ComPtr<IHTMLElement> active;
    loaded.page->htmlDocument().get_activeElement(active.put());
    // Compared through IdentityOf because separate interface pointers to one element need not be
    // equal.
    EXPECT_EQ(IdentityOf(active).get(), IdentityOf(loaded.element("text")).get());
}

}  // namespace
