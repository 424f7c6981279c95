/*
 * Checks how engine listeners and the browser's own event handling meet on one page, through the
 * EventPageTest fixture. Listeners added with listen record into calls, and the page's own
 * handlers appear there as "alert: page …" entries. Events raised by name go through
 * DispatchXFormsEvent, browser event objects go through the event system's RunDispatch, and user
 * clicks go through the element's click method. Each expected list fixes the order in which engine
 * listeners and page handlers run, so any change in dispatch order shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include "engine/framework/EventSystemAccess.h"
#include "platform/browser/IHTMLElement.h"
#include "tests/engine/framework/EventTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

TEST_F(EventPageTest, AClickRaisedByNameRunsEngineCaptureThenThePageAndTheSinksOfEachElement)
{
    // Capture and non-capture listeners are added on both elements. The expected list shows that
    // the capture listener on the target b itself is never called. Outer's capture listener runs
    // first with 1, b's listener runs at the target with 2, and outer's bubbling one runs with 3.
    listen("outer", "click", "outer-capture", true);
    listen("b", "click", "b-capture", true);
    listen("b", "click", "b", false);
    listen("outer", "click", "outer", false);
    ASSERT_EQ(DispatchXFormsEvent(element("b").get(), BStr("click"), nullptr), S_OK);
    // Each element's page handler runs right after that element's engine listeners, so b's alert
    // falls between b and outer.
    EXPECT_EQ(calls, (Calls{"outer-capture@1", "b@2", "alert: page b", "outer@3", "alert: page outer"}));
}

// One browser-dispatched click: how it is initialised, what the listener on b does to it, and what
// RunDispatch must report and record.
struct NativeCase {
    std::string title;
    bool bubbles;
    bool cancelable;
    bool listenerPrevents;
    bool listenerStops;
    bool defaultAllowed;
    Calls expected;
};

class NativeDispatchTest : public EventPageTest, public ::testing::WithParamInterface<NativeCase> {};

TEST_P(NativeDispatchTest, TheBrowserFiresTheEventAndReportsWhetherItWasCancelled)
{
    const NativeCase& given = GetParam();
    listen("b", "click", "b", false, [&given](IDOMEventObject* event) {
        if (given.listenerPrevents) event->preventDefault();
        if (given.listenerStops) event->stopPropagation();
    });
    ComPtr<IDOMEventObject> click = event("click");
    click->initEvent(BStr("click"), ToVariantBool(given.bubbles), ToVariantBool(given.cancelable));
    // allowed starts at the opposite of the expected result, so the check below fails if
    // RunDispatch leaves it untouched.
    VARIANT_BOOL allowed = ToVariantBool(!given.defaultAllowed);
    ASSERT_EQ(system->RunDispatch(element("b").get(), click.get(), &allowed), S_OK);
    EXPECT_EQ(allowed != VARIANT_FALSE, given.defaultAllowed);
    EXPECT_EQ(calls, given.expected);
}

// Prevented still reaches outer's page handler, because cancelling does not stop the walk.
// NotCancelable shows that preventDefault has no effect when cancelable is false.
INSTANTIATE_TEST_SUITE_P(
    Click, NativeDispatchTest,
    ::testing::Values(
        NativeCase{"Bubbling", true, true, false, false, true, {"b@2", "alert: page b", "alert: page outer"}},
        NativeCase{"NotBubbling", false, true, false, false, true, {"b@2", "alert: page b"}},
        NativeCase{"StoppedAtTheTarget", true, true, false, true, true, {"b@2", "alert: page b"}},
        NativeCase{
            "Prevented", true, true, true, false, false, {"b@2", "alert: page b", "alert: page outer"}},
        NativeCase{
            "NotCancelable", true, false, true, false, true, {"b@2", "alert: page b", "alert: page outer"}}),
    [](const ::testing::TestParamInfo<NativeCase>& info) { return info.param.title; });

bool IsChecked(IHTMLElement* box)
{
    Variant checked;
    box->getAttribute(BStr("checked"), 0, &checked);
    // An absent checked attribute comes back null or empty, so any other type counts as checked.
    return checked.type() != VT_NULL && checked.type() != VT_EMPTY;
}

TEST_F(EventPageTest, AUserClickReachesEngineListenersWhichCanCancelTheBrowsersDefault)
{
    for (bool prevent : {false, true}) {
        SCOPED_TRACE(prevent ? "prevented" : "allowed");
        calls.clear();
        ComPtr<IHTMLElement> box = element("box");
        const bool wasChecked = IsChecked(box.get());
        Calls targets;
        ComPtr<IDOMEventListener> onClick = listener("box", [&](IDOMEventObject* event) {
            ComPtr<IDispatch> target;
            event->get_target(target.put());
            targets.push_back(IdentityOf(target) == IdentityOf(box) ? "box" : "other");
            if (prevent) {
                EXPECT_EQ(event->preventDefault(), S_OK);
            }
        });
        system->AddListener(box.get(), BStr("click"), onClick.get(), VARIANT_FALSE);
        ASSERT_EQ(box->click(), S_OK);
        EXPECT_EQ(calls, (Calls{"box@2"}));
        EXPECT_EQ(targets, Calls{"box"});
        EXPECT_EQ(IsChecked(box.get()), prevent ? wasChecked : !wasChecked);
        // Removed before the next pass, so this listener, whose lambda refers to this pass's
        // locals, is not called by the second click.
        system->RemoveListener(box.get(), BStr("click"), onClick.get(), VARIANT_FALSE);
    }
}

TEST_F(EventPageTest, ABrowserEventFromADescendantReachesAnAncestorsListenersInTheBubblingPhase)
{
    Calls targets;
    listen("outer", "mousedown", "outer", false, [&](IDOMEventObject* event) {
        ComPtr<IDispatch> target;
        event->get_target(target.put());
        BStr id;
        target.query<IHTMLElement>()->get_id(&id);
        targets.push_back(id.str() + " at " + CurrentTargetId(event));
        ComPtr<IDOMEventObject> current;
        system->CurrentEvent(current.put());
        EXPECT_EQ(current.get(), event) << "the browser's event is the one being dispatched";
    });
    // Added as a capture listener, yet missing from the expected calls: the browser's mousedown
    // reaches outer only while bubbling, with b as target and outer as current target.
    listen("outer", "mousedown", "outer-capture", true);
    ASSERT_EQ(element("b")->click(), S_OK);
    EXPECT_EQ(calls, (Calls{"outer@3", "alert: page b", "alert: page outer"}));
    EXPECT_EQ(targets, Calls{"b at outer"});

    calls.clear();
    // After the unload only the page's own handlers still add to calls.
    loaded.page->unload();
    ASSERT_EQ(element("b")->click(), S_OK);
    EXPECT_EQ(calls, (Calls{"alert: page b", "alert: page outer"})) << "the sinks are gone with the page";
}

}  // namespace
