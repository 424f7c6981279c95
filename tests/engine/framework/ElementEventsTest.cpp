/*
 * Runs script on form pages to check dispatch across XForms and HTML elements. The tests cover the
 * phases the model's listeners hear, stopping propagation, preventing the default, and the default
 * action of refresh. They also cover an event sent with another XForms element as source, and the
 * functions the model's expressions can call. kRecorder gives each page a heard log and a helper
 * that builds custom events through model m. PageWith puts the body after an outer div that holds
 * m, which holds an inner div.
 */
#include <gtest/gtest.h>

#include "tests/engine/framework/FormPage.h"

namespace {

// Page script that records what listeners see in `heard` as
// "name:phase:currentTarget-id" entries.
const char* const kRecorder = R"(<script>
    var heard = [];
    function recorder(name) {
      return function (e) { heard.push(name + ":" + e.eventPhase + ":" + e.currentTarget.id); };
    }
    function custom(type, bubbles, cancelable) {
      var e = m.createEvent(type);
      e.initEvent(type, bubbles, cancelable);
      return e;
    }
  </script>)";

std::string PageWith(const std::string& body)
{
    // Because the inner div sits inside model m, an event dispatched at it passes m while
    // capturing and again while bubbling.
    return std::string(R"(<div id="outer"><xforms:model id="m"><div id="inner"></div></xforms:model></div>)") +
           kRecorder + body;
}

// Listeners on the model hear an event dispatched at an HTML element inside
// it while capturing and bubbling, and one dispatched at the model itself at
// the target, each once.
TEST(ElementEvents, ListenersHearTheirPhaseAcrossXFormsAndHtmlElements)
{
    FormPage form(PageWith(""));
    struct Case {
        const char* dispatch;
        const char* heard;
    };
    // eventPhase is 1 for capturing, 2 at the target and 3 for bubbling. Dispatching at inner
    // reaches m's capture listener, and its bubble listener only if the event bubbles. Dispatching
    // at m itself runs only the non-capture listener, at phase 2.
    const std::vector<Case> cases{
        {"m.dispatchEventEx(inner, custom('my-event', true, true))", "capture:1:m,bubble:3:m"},
        {"m.dispatchEvent(custom('my-event', true, true))", "bubble:2:m"},
        {"m.dispatchEventEx(inner, custom('my-event', false, true))", "capture:1:m"},
    };
    form.script(R"(m.addEventListener("my-event", recorder("capture"), true);
                   m.addEventListener("my-event", recorder("bubble"), false);)");
    for (const Case& test : cases) {
        // heard is cleared before each dispatch so each case compares only its own entries.
        form.script("heard = []; " + std::string(test.dispatch));
        EXPECT_EQ(form.script("heard.join()"), test.heard) << test.dispatch;
    }
}

TEST(ElementEvents, StoppingEndsTheWalkAfterTheNodeButKeepsTheDefault)
{
    FormPage form(PageWith(""));
    form.script(R"(m.addEventListener("my-event", function (e) { heard.push("first"); e.stopPropagation(); }, true);
                   m.addEventListener("my-event", recorder("second"), true);
                   m.addEventListener("my-event", recorder("bubble"), false);)");
    // The first capture listener stops propagation. The second listener on the same node still
    // runs, but the bubble listener does not. The dispatch still returns true because nothing
    // prevented the default.
    EXPECT_EQ(form.script("String(m.dispatchEventEx(inner, custom('my-event', true, true)))"), "true");
    EXPECT_EQ(form.script("heard.join()"), "first,second:1:m");
}

TEST(ElementEvents, PreventingTheDefaultWorksOnlyForCancelableEvents)
{
    FormPage form(PageWith(""));
    form.script(R"(var refused = [];
                   function prevent(e) { try { e.preventDefault(); } catch (x) { refused.push(e.type); } }
                   m.addEventListener("cancel-me", prevent, false);
                   m.addEventListener("keep-me", prevent, false);)");
    // On the cancelable event, preventDefault makes dispatch return false. On the non-cancelable
    // event it throws, which the listener records in refused, and dispatch returns true.
    EXPECT_EQ(form.script("String(m.dispatchEvent(custom('cancel-me', true, true)))"), "false");
    EXPECT_EQ(form.script("String(m.dispatchEvent(custom('keep-me', true, false)))"), "true");
    EXPECT_EQ(form.script("refused.join()"), "keep-me");
}

// A cancelled xforms-rebuild does not rebuild; an uncancelled one does.
TEST(ElementEvents, TheDefaultActionFollowsAnUncancelledDispatch)
{
    FormPage form(PageWith(R"(<script>
        function cancel(e) { e.preventDefault(); }
      </script>)"));
    // The release cycle id serves as a marker: it changes only when a refresh actually ran.
    const std::string before = form.script("m.GetReleaseCycleID()");
    form.script("m.addEventListener('xforms-refresh', cancel, false); m.dispatchEvent(custom('xforms-refresh', true, true))");
    EXPECT_EQ(form.script("m.GetReleaseCycleID()"), before) << "a cancelled refresh does not run";
    form.script("m.removeEventListener('xforms-refresh', cancel, false); m.dispatchEvent(custom('xforms-refresh', true, true))");
    EXPECT_NE(form.script("m.GetReleaseCycleID()"), before) << "once the listener is gone it runs";
}

// Another XForms element named as the source gets the event, and its
// default action runs, not the dispatcher's.
TEST(ElementEvents, AnotherElementNamedAsSourceRunsItsOwnDefaultAction)
{
    FormPage form(PageWith(R"(<xforms:model id="m2"></xforms:model>)"));
    // The ids are read as "m2/m". The part before the slash must change and the part from the
    // slash on must stay the same, so only m2's refresh ran even though m sent the event.
    const std::string before = form.script("m2.GetReleaseCycleID() + '/' + m.GetReleaseCycleID()");
    form.script("m.dispatchEventEx(m2, custom('xforms-refresh', true, true))");
    const std::string after = form.script("m2.GetReleaseCycleID() + '/' + m.GetReleaseCycleID()");
    EXPECT_NE(after.substr(0, after.find('/')), before.substr(0, before.find('/')));
    EXPECT_EQ(after.substr(after.find('/')), before.substr(before.find('/')));
}

// instance(), event() and the page's script functions in expressions the
// model evaluates.
TEST(ElementEvents, ExpressionsReachTheModelTheEventAndThePagesScript)
{
    FormPage form(R"page(<xforms:model id="m"></xforms:model>
        <script>
          function twice(n) { return n * 2; }
          var seen = "";
          m.addEventListener("xforms-compute-exception", function (e) {
            seen = m.EvalExpression("event('errorinformation')", m.getDefaultInstance().documentElement, 1, m);
          }, false);
          function evaluate(text) {
            return m.EvalExpression(text, m.getDefaultInstance().documentElement, 0, document.documentElement);
          }
        </script>
        <xforms:probe id="p" ref="a[["></xforms:probe>)page");
    EXPECT_NE(form.script("seen").find("XPath error"), std::string::npos) << form.script("seen");
    // An instance id that names nothing gives an empty node-set, so both count() calls are 0. js:
    // calls the page's twice function.
    EXPECT_EQ(form.script("String(evaluate('count(instance(\"nope\"))'))"), "0");
    EXPECT_EQ(form.script("String(evaluate('count(instance(\"nope\")/a)'))"), "0");
    EXPECT_EQ(form.script("String(evaluate('js:twice(21)'))"), "42");
    EXPECT_EQ(form.script("String(evaluate('count(event(\"errorinformation\"))'))"), "0")
        << "outside a dispatch there is no event";
}

}  // namespace
