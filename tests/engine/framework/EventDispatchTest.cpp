/*
 * Dispatches events through the event system on the fixture's page, where mid lies inside outer
 * and button b inside mid. Each listener is recorded as name@phase. The tests check the DOM
 * dispatch rules: capture, target and bubble order, which target each listener sees, stopping, and
 * that only cancelable events can be prevented. They also cover duplicate registrations and
 * removal, listener changes during a walk, and the nesting bound. Finally they check the
 * current-event stack and what happens after the page unloads. The parameterised suites take
 * listeners and expected logs from case tables whose titles name the tests.
 */
#include <gtest/gtest.h>

#include "engine/framework/IDOMEventObject2.h"
#include "platform/os/DebugOutput.h"
#include "tests/engine/framework/EventTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

struct Registration {
    std::string id;
    std::string name;
    bool capture;
};

struct OrderCase {
    std::string title;
    std::string type;
    std::vector<Registration> registrations;
    Calls expected;
};

// Capture and bubbling listeners on the ancestors of the button and on the
// button itself; the phase each runs in follows its name.
const std::vector<Registration> kEveryNode = {
    {"b", "b-capture", true},     {"b", "b", false},         {"mid", "mid", false},
    {"mid", "mid-capture", true}, {"outer", "outer", false}, {"outer", "outer-capture", true},
};

class EventOrderTest : public EventPageTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(EventOrderTest, ListenersRunOnTheWayDownAtTheTargetAndOnTheWayUp)
{
    const OrderCase& given = GetParam();
    for (const Registration& registration : given.registrations)
        listen(registration.id, given.type, registration.name, registration.capture);
    // dispatch returns whether the default action is still allowed, and no listener here prevents
    // it.
    EXPECT_TRUE(dispatch("b", given.type));
    EXPECT_EQ(calls, given.expected);
}

// xforms-focus does not bubble, so mid and outer hear it only while capturing. A capture listener
// on the target itself never runs, because the target phase calls only non-capture listeners. At
// one node the capture listener runs first, and the bubble listeners keep their registration
// order.
INSTANTIATE_TEST_SUITE_P(
    Phases, EventOrderTest,
    ::testing::Values(
        OrderCase{"Bubbling",
                  "DOMActivate",
                  kEveryNode,
                  {"outer-capture@1", "mid-capture@1", "b@2", "mid@3", "outer@3"}},
        OrderCase{"NotBubbling", "xforms-focus", kEveryNode, {"outer-capture@1", "mid-capture@1", "b@2"}},
        OrderCase{"CaptureOnTheTargetOnly", "DOMActivate", {{"b", "b-capture", true}}, {}},
        OrderCase{"RegistrationOrderAtOneNode",
                  "xforms-value-changed",
                  {{"mid", "second", false}, {"mid", "first", true}, {"mid", "third", false}},
                  {"first@1", "second@3", "third@3"}},
        OrderCase{"OtherTypesAreNotCalled",
                  "DOMActivate",
                  {{"b", "b", false}, {"mid", "mid", false}},
                  {"b@2", "mid@3"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.title; });

TEST_F(EventPageTest, ListenersSeeTheTargetAndTheNodeWhoseListenersRun)
{
    Calls seen;
    // Inside each listener the target stays b while the current target follows the walk, which
    // gives "outer for b", "b for b", "mid for b".
    auto record = [&seen](IDOMEventObject* event) {
        ComPtr<IDispatch> target;
        event->get_target(target.put());
        BStr id;
        target.query<IHTMLElement>()->get_id(&id);
        seen.push_back(CurrentTargetId(event) + " for " + id.str());
    };
    listen("outer", "DOMActivate", "outer", true, record);
    listen("b", "DOMActivate", "b", false, record);
    listen("mid", "DOMActivate", "mid", false, record);
    dispatch("b", "DOMActivate");
    EXPECT_EQ(seen, (Calls{"outer for b", "b for b", "mid for b"}));
}

TEST_F(EventPageTest, StopPropagationEndsTheDispatchAfterTheCurrentNodeButAllowsTheDefault)
{
    auto stop = [](IDOMEventObject* event) { event->stopPropagation(); };
    listen("outer", "DOMActivate", "outer-capture", true);
    // mid-stops stops propagation while capturing. The next capture listener on mid still runs,
    // but no listener on b and no bubble listener runs.
    listen("mid", "DOMActivate", "mid-stops", true, stop);
    listen("mid", "DOMActivate", "mid-capture", true);
    listen("b", "DOMActivate", "b", false);
    listen("outer", "DOMActivate", "outer", false);
    EXPECT_TRUE(dispatch("b", "DOMActivate")) << "stopping does not prevent the default action";
    EXPECT_EQ(calls, (Calls{"outer-capture@1", "mid-stops@1", "mid-capture@1"}));
}

struct PreventCase {
    std::string type;
    HRESULT preventResult;
    bool defaultAllowed;
};

class PreventDefaultTest : public EventPageTest, public ::testing::WithParamInterface<PreventCase> {};

TEST_P(PreventDefaultTest, OnlyACancelableEventCanHaveItsDefaultPrevented)
{
    const PreventCase& given = GetParam();
    std::vector<HRESULT> results;
    // Records what preventDefault returns. It gives E_FAIL for the non-cancelable
    // xforms-value-changed, leaving the default allowed, and S_OK for xforms-submit, so dispatch
    // then reports false.
    listen("mid", given.type, "prevents", false,
           [&results](IDOMEventObject* event) { results.push_back(event->preventDefault()); });
    listen("outer", given.type, "outer", false);
    EXPECT_EQ(dispatch("b", given.type), given.defaultAllowed);
    EXPECT_EQ(results, std::vector<HRESULT>{given.preventResult});
    EXPECT_EQ(calls, (Calls{"prevents@3", "outer@3"})) << "preventing does not stop the dispatch";
}

INSTANTIATE_TEST_SUITE_P(Cancelable, PreventDefaultTest,
                         ::testing::Values(PreventCase{"xforms-value-changed", E_FAIL, true},
                                           PreventCase{"xforms-submit", S_OK, false}),
                         [](const ::testing::TestParamInfo<PreventCase>& info) {
                             std::string name = info.param.type;
                             // Test names cannot hold hyphens, so they are removed from the type;
                             // for example, xforms-submit becomes xformssubmit.
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(EventPageTest, TheSameListenerTwiceRunsTwiceAndOneRemovalTakesOneRegistration)
{
    ComPtr<IDOMEventListener> twice = listener("twice");
    ComPtr<IHTMLElement> button = element("b");
    const BStr type("DOMActivate");
    // Both non-capture registrations of the same listener run, giving two twice@2 entries. The
    // capture registration does not run at the target.
    for (int i = 0; i < 2; ++i) system->AddListener(button.get(), type, twice.get(), VARIANT_FALSE);
    system->AddListener(button.get(), type, twice.get(), VARIANT_TRUE);
    dispatch("b", "DOMActivate");
    EXPECT_EQ(calls, (Calls{"twice@2", "twice@2"}));

    struct Removal {
        VARIANT_BOOL capture;
        Calls expected;
    };
    // Removal matches the capture flag. The capture removal leaves both non-capture registrations,
    // each later non-capture removal takes one, and the last removal finds nothing yet still
    // returns S_OK.
    const Removal removals[] = {
        {VARIANT_TRUE, {"twice@2", "twice@2"}},  // takes the capture registration only
        {VARIANT_FALSE, {"twice@2"}},
        {VARIANT_FALSE, {}},
        {VARIANT_FALSE, {}},  // nothing left to remove
    };
    for (const Removal& removal : removals) {
        calls.clear();
        EXPECT_EQ(system->RemoveListener(button.get(), type, twice.get(), removal.capture), S_OK);
        dispatch("b", "DOMActivate");
        EXPECT_EQ(calls, removal.expected);
    }
}

TEST_F(EventPageTest, AListenerThatRemovesItselfAndTheNextDuringTheWalkSkipsTheRemovedOne)
{
    ComPtr<IHTMLElement> button = element("b");
    const BStr type("DOMActivate");
    ComPtr<IDOMEventListener> first, second, added;
    // first removes itself and second during the walk, then adds a new listener. second is skipped
    // in this walk, and added runs only from the next dispatch, after third.
    first = listen("b", "DOMActivate", "first", false, [&](IDOMEventObject*) {
        system->RemoveListener(button.get(), type, first.get(), VARIANT_FALSE);
        system->RemoveListener(button.get(), type, second.get(), VARIANT_FALSE);
        added = listen("b", "DOMActivate", "added", false);
    });
    second = listen("b", "DOMActivate", "second", false);
    listen("b", "DOMActivate", "third", false);
    dispatch("b", "DOMActivate");
    EXPECT_EQ(calls, (Calls{"first@2", "third@2"})) << "one added during the walk waits for the next event";
    calls.clear();
    dispatch("b", "DOMActivate");
    EXPECT_EQ(calls, (Calls{"third@2", "added@2"}));
}

TEST_F(EventPageTest, AListenerRaisingTheEventItHandlesStopsAtTheNestingBound)
{
    std::vector<std::string> notes;
    // Debug output is redirected into notes so the single message about the refused nested
    // dispatch can be checked. The earlier sink is restored after the run.
    debug_output::Sink previous =
        debug_output::SetSink([&notes](std::string_view text) { notes.emplace_back(text); });
    std::size_t runs = 0;
    std::vector<HRESULT> innerResults;
    ComPtr<IHTMLElement> button = element("b");
    ComPtr<IDOMEventObject> activate = event("DOMActivate");
    // Each run dispatches the same event at b again from inside its own listener. The innermost
    // call is refused with S_FALSE and allowed set false, so the listener runs
    // kMaxNestedDispatches times and records one result.
    listen("b", "DOMActivate", "again", false, [&](IDOMEventObject* event) {
        ++runs;
        VARIANT_BOOL allowed = VARIANT_TRUE;
        HRESULT hr = system->RunDispatch(button.get(), event, &allowed);
        if (hr == S_OK) return;
        innerResults.push_back(hr);
        EXPECT_EQ(allowed, VARIANT_FALSE) << "a refused dispatch allows no default action";
    });
    VARIANT_BOOL allowed = VARIANT_FALSE;
    EXPECT_EQ(system->RunDispatch(button.get(), activate.get(), &allowed), S_OK);
    debug_output::SetSink(previous);

    EXPECT_EQ(runs, CEventSystem::kMaxNestedDispatches);
    EXPECT_EQ(innerResults, std::vector<HRESULT>{S_FALSE});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("DOMActivate"), std::string::npos) << notes[0];
    ComPtr<IDOMEventObject> none;
    // CurrentEvent returns E_FAIL when no dispatch is in progress.
    EXPECT_EQ(system->CurrentEvent(none.put()), E_FAIL) << "the stack is empty again";
}

TEST_F(EventPageTest, CurrentEventIsTheInnermostEventBeingDispatched)
{
    Calls seen;
    auto current = [&](const std::string& where) {
        ComPtr<IDOMEventObject> event;
        HRESULT hr = system->CurrentEvent(event.put());
        BStr type;
        if (event) event->get_type(&type);
        seen.push_back(where + ":" + (SUCCEEDED(hr) ? type.str() : "none"));
    };
    // The nested xforms-focus dispatch makes that event current until it returns, and DOMActivate
    // is current again afterwards. Outside any dispatch, CurrentEvent fails and the test records
    // "none".
    listen("mid", "xforms-focus", "inner", true, [&](IDOMEventObject*) { current("inner"); });
    listen("b", "DOMActivate", "outer", false, [&](IDOMEventObject*) {
        current("before");
        dispatch("b", "xforms-focus");
        current("after");
    });
    current("idle");
    dispatch("b", "DOMActivate");
    current("done");
    EXPECT_EQ(seen, (Calls{"idle:none", "before:DOMActivate", "inner:xforms-focus", "after:DOMActivate",
                           "done:none"}));
}

TEST_F(EventPageTest, AfterThePageUnloadsDispatchAndNewListenersDoNothing)
{
    listen("b", "DOMActivate", "before", false);
    // After unload the system is torn down. AddListener still returns S_OK, and RunDispatch
    // returns S_OK with allowed set false, but no listener runs, including the one added before.
    loaded.page->unload();
    EXPECT_TRUE(system->IsTornDown());
    calls.clear();
    EXPECT_EQ(
        system->AddListener(element("b").get(), BStr("DOMActivate"), listener("after").get(), VARIANT_FALSE),
        S_OK);
    VARIANT_BOOL allowed = VARIANT_TRUE;
    EXPECT_EQ(system->RunDispatch(element("b").get(), event("DOMActivate").get(), &allowed), S_OK);
    EXPECT_EQ(allowed, VARIANT_FALSE) << "no default action follows a dispatch that did not happen";
    EXPECT_EQ(calls, Calls{});
}

TEST_F(EventPageTest, ATeardownDuringADispatchStopsItAtTheNextStep)
{
    // The first capture listener on mid unloads the page, and the walk stops before the next
    // listener on the same node.
    listen("mid", "DOMActivate", "unloads", true, [this](IDOMEventObject*) { loaded.page->unload(); });
    listen("mid", "DOMActivate", "mid", true);
    listen("b", "DOMActivate", "b", false);
    dispatch("b", "DOMActivate");
    EXPECT_EQ(calls, (Calls{"unloads@1"}));
}

}  // namespace
