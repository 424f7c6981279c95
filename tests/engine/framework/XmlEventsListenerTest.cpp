#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/IXFormsAction.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/IXFormsElement.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IElementBehavior.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// Page script: handlers record into `heard`; `fire` dispatches a new event
// at an element of the page through the model and gives back whether the
// default action is still allowed.
const char* const kRecorder = R"(<script>
    var heard = [];
    function fire(id, type, bubbles, cancelable) {
      var e = m.createEvent(type);
      e.initEvent(type, bubbles, cancelable);
      return String(m.dispatchEventEx(document.getElementById(id), e));
    }
  </script>)";

const char* const kEventsNamespace = "http://www.w3.org/2001/xml-events";

// `body` inside an element that declares the XML Events namespace as "ev",
// after a model and before the recording script.
std::string PageWith(const std::string& body)
{
    return std::string(R"(<div id="outer" xmlns:ev=")") + kEventsNamespace +
           R"("><xforms:model id="m"></xforms:model>)" + body + "</div>" + kRecorder;
}

std::string Heard(FormPage& form)
{
    return form.script("heard.join()");
}

// An element that records `name` when its event reaches it.
std::string Recorder(const std::string& name, const std::string& attributes)
{
    return "<xforms:probe " + attributes + R"( ev:handler="javascript:heard.push(')" + name +
           R"(');"></xforms:probe>)";
}

// Where each listener hears the event: capture at an ancestor before the
// target, the target's own listeners at the target, the others while the
// event bubbles; a capture listener on the target itself is not called at
// the target, and a phase other than exactly "capture" is the default one.
TEST(XmlEventsListeners, EachListenerHearsTheEventInItsPhase)
{
    FormPage form(PageWith(
        R"(<div id="mid"><span id="t">t</span>)" + Recorder("parent", R"(ev:event="my-event")") + "</div>" +
        Recorder("outer-capture", R"(ev:event="my-event" ev:observer="outer" ev:phase="capture")") +
        Recorder("target", R"(ev:event="my-event" ev:observer="t")") +
        Recorder("target-capture", R"(ev:event="my-event" ev:observer="t" ev:phase="capture")") +
        Recorder("outer-bubble", R"(ev:event="my-event" ev:observer="outer" ev:phase="Capture")") +
        Recorder("other-event", R"(ev:event="other-event" ev:observer="outer")")));
    struct Case {
        const char* dispatch;
        const char* heard;
    };
    const std::vector<Case> cases{
        {"fire('t', 'my-event', true, true)", "outer-capture,target,parent,outer-bubble"},
        {"fire('t', 'my-event', false, true)", "outer-capture,target"},
        {"fire('mid', 'my-event', true, true)", "outer-capture,parent,outer-bubble"},
        {"fire('outer', 'my-event', true, true)", "outer-bubble"},
        {"fire('t', 'other-event', true, true)", "other-event"},
    };
    for (const Case& test : cases) {
        form.script("heard = []; " + std::string(test.dispatch));
        EXPECT_EQ(Heard(form), test.heard) << test.dispatch;
    }
}

// The attributes count in the XML Events namespace only, under whichever
// prefix declares it where the element is; the last qualifying attribute of
// a name wins.
TEST(XmlEventsListeners, AttributesAreReadInTheXmlEventsNamespaceUnderAnyPrefix)
{
    const std::string events = kEventsNamespace;
    FormPage form(PageWith(
        "<div id=\"d\">" + Recorder("ev-prefix", R"(ev:event="e1")") + "<xforms:probe xmlns:xe=\"" + events +
        R"(" xe:event="e2" xe:handler="javascript:heard.push('own-prefix');"></xforms:probe>)" +
        R"(<xforms:probe event="e3" handler="javascript:heard.push('no-prefix');"></xforms:probe>)" +
        R"(<xforms:probe xmlns:x="urn:other" x:event="e4" x:handler="javascript:heard.push('other-namespace');"></xforms:probe>)" +
        R"(<div xmlns:ev="urn:other">)" + Recorder("ev-redeclared", R"(ev:event="e5" ev:observer="d")") +
        "</div>" + "<xforms:probe xmlns:a=\"" + events + "\" xmlns:b=\"" + events +
        R"(" a:event="e6" b:event="e7" b:handler="javascript:heard.push('first');" a:handler="javascript:heard.push('last');"></xforms:probe>)" +
        "</div>"));
    struct Case {
        const char* type;
        const char* heard;
    };
    const std::vector<Case> cases{
        {"e1", "ev-prefix"}, {"e2", "own-prefix"}, {"e3", ""},     {"e4", ""},
        {"e5", ""},          {"e6", ""},           {"e7", "last"},
    };
    for (const Case& test : cases) {
        form.script("heard = []; fire('d', '" + std::string(test.type) + "', true, true)");
        EXPECT_EQ(Heard(form), test.heard) << test.type;
    }
}

// "propagate" and "defaultAction": stopping ends the walk after the
// observer's listeners but keeps the default action; cancelling prevents
// it, and an event that cannot be cancelled is not.
TEST(XmlEventsListeners, PropagationStopsAndDefaultActionsCancel)
{
    FormPage form(PageWith(
        R"(<div id="mid"><span id="t">t</span>)" +
        Recorder("stopper",
                 R"(ev:event="stop-me" ev:observer="mid" ev:phase="capture" ev:propagate="stop")") +
        Recorder("same-node", R"(ev:event="stop-me" ev:observer="mid" ev:phase="capture")") +
        Recorder("canceller", R"(ev:event="cancel-me" ev:defaultAction="cancel")") +
        Recorder("ignored-values", R"(ev:event="keep-me" ev:propagate="Stop" ev:defaultAction="CANCEL")") +
        "</div>" + Recorder("beyond", R"(ev:event="stop-me" ev:observer="t")") +
        Recorder("outer", R"(ev:event="cancel-me" ev:observer="outer")") +
        Recorder("outer", R"(ev:event="keep-me" ev:observer="outer")")));
    struct Case {
        const char* dispatch;
        const char* allowed;
        const char* heard;
    };
    const std::vector<Case> cases{
        {"fire('t', 'stop-me', true, true)", "true", "stopper,same-node"},
        {"fire('t', 'cancel-me', true, true)", "false", "canceller,outer"},
        {"fire('t', 'cancel-me', true, false)", "true", "canceller,outer"},
        {"fire('t', 'keep-me', true, true)", "true", "ignored-values,outer"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(form.script("heard = []; " + std::string(test.dispatch)), test.allowed) << test.dispatch;
        EXPECT_EQ(Heard(form), test.heard) << test.dispatch;
    }
}

// A listener that cancels xforms-refresh at the model keeps the model from
// refreshing.
TEST(XmlEventsListeners, CancellingARefreshKeepsTheModelFromRefreshing)
{
    FormPage form(R"(<xforms:model id="m" xmlns:ev="http://www.w3.org/2001/xml-events">
          <xforms:probe id="canceller" ev:event="xforms-refresh" ev:defaultAction="cancel"></xforms:probe>
        </xforms:model><xforms:probe id="p" ref="a"></xforms:probe>)");
    ComPtr<IXFormsModel> model = form.behavior<IXFormsModel>("m");
    ASSERT_TRUE(model);
    const std::string before = form.script("m.GetReleaseCycleID()");
    DispatchXFormsEvent(model.get(), BStr("xforms-refresh"), nullptr);
    EXPECT_EQ(form.script("m.GetReleaseCycleID()"), before) << "the cancelled refresh did not run";
    form.behavior<IXFormsElement>("canceller")->UnRegister();
    DispatchXFormsEvent(model.get(), BStr("xforms-refresh"), nullptr);
    EXPECT_NE(form.script("m.GetReleaseCycleID()"), before) << "without the listener the refresh runs";
}

// "target" filters the handler only: the event still stops or is cancelled
// when its target is another element.
TEST(XmlEventsListeners, TheTargetFilterLeavesStopAndCancelInForce)
{
    FormPage form(PageWith(
        R"(<div id="mid"><span id="x">x</span><span id="y">y</span>)"
        R"(<xforms:listener event="my-event" target="x" propagate="stop" defaultAction="cancel")"
        R"( handler="javascript:heard.push('filtered');"></xforms:listener>)"
        R"(<xforms:listener event="my-event" target="nothing" handler="javascript:heard.push('unresolved');">)"
        R"(</xforms:listener></div>)" +
        Recorder("outer", R"(ev:event="my-event" ev:observer="outer")")));
    struct Case {
        const char* dispatch;
        const char* allowed;
        const char* heard;
    };
    const std::vector<Case> cases{
        {"fire('x', 'my-event', true, true)", "false", "filtered"},
        {"fire('y', 'my-event', true, true)", "false", ""},
        {"fire('mid', 'my-event', true, true)", "false", ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(form.script("heard = []; " + std::string(test.dispatch)), test.allowed) << test.dispatch;
        EXPECT_EQ(Heard(form), test.heard) << test.dispatch;
    }
}

// The listener element reads the attributes without a prefix, observes an
// element named by id, and is an action with no work of its own.
TEST(XmlEventsListeners, TheListenerElementReadsUnprefixedAttributes)
{
    FormPage form(PageWith(
        R"(<span id="t">t</span><div id="d">)"
        R"(<xforms:listener id="l" event="e1" observer="t" handler="javascript:heard.push('plain');">)"
        R"(</xforms:listener>)"
        R"(<xforms:listener ev:event="e2" ev:handler="javascript:heard.push('prefixed');">)"
        R"(</xforms:listener>)"
        R"(<xforms:listener event="e3" phase="capture" observer="outer")"
        R"( handler="javascript:heard.push('capture');"></xforms:listener></div>)"));
    struct Case {
        const char* dispatch;
        const char* heard;
    };
    const std::vector<Case> cases{
        {"fire('t', 'e1', true, true)", "plain"},
        {"fire('d', 'e1', true, true)", ""},
        {"fire('d', 'e2', true, true)", ""},
        {"fire('d', 'e3', false, true)", "capture"},
    };
    for (const Case& test : cases) {
        form.script("heard = []; " + std::string(test.dispatch));
        EXPECT_EQ(Heard(form), test.heard) << test.dispatch;
    }
    ComPtr<IXFormsAction> action = form.behavior<IXFormsAction>("l");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->PerformAction(nullptr), E_NOTIMPL);
}

// Handlers: script text after "javascript:" runs in the page; "#" and an id
// passes the event on to that element's own listener (its "propagate",
// "defaultAction" and handler take effect); anything else runs nothing.
TEST(XmlEventsListeners, HandlersRunScriptOrPassTheEventOn)
{
    FormPage form(PageWith(
        R"(<div id="d"><span id="plain">p</span>)"
        R"(<xforms:listener id="worker" event="unused" defaultAction="cancel")"
        R"( handler="javascript:heard.push('worker');"></xforms:listener>)"
        R"(<xforms:listener event="by-id" handler="#worker"></xforms:listener>)"
        R"(<xforms:listener event="to-html" handler="#plain"></xforms:listener>)"
        R"(<xforms:listener event="to-nothing" handler="#nothing"></xforms:listener>)"
        R"(<xforms:listener event="other" handler="script:heard.push('other');"></xforms:listener>)"
        R"(<xforms:listener event="upper" handler="JavaScript:heard.push('upper');"></xforms:listener>)"
        R"(<xforms:listener event="broken" handler="javascript:heard.push('broken'); no.such.thing();">)"
        R"(</xforms:listener>)"
        R"(<xforms:listener event="broken" handler="javascript:heard.push('after');"></xforms:listener>)"
        R"(</div>)"));
    struct Case {
        const char* type;
        const char* allowed;
        const char* heard;
    };
    const std::vector<Case> cases{
        {"by-id", "false", "worker"},  {"to-html", "true", ""}, {"to-nothing", "true", ""},
        {"other", "true", ""},         {"upper", "true", ""},   {"broken", "true", "broken,after"},
        {"unused", "false", "worker"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(form.script("heard = []; fire('d', '" + std::string(test.type) + "', true, true)"),
                  test.allowed)
            << test.type;
        EXPECT_EQ(Heard(form), test.heard) << test.type;
    }
}

// Handlers that name each other in a circle, or themselves, end: the
// dispatch returns and the page goes on.
TEST(XmlEventsListeners, HandlersNamingEachOtherInACircleEnd)
{
    FormPage form(PageWith(R"(<div id="d">)"
                           R"(<xforms:listener id="self" event="self" handler="#self"></xforms:listener>)"
                           R"(<xforms:listener id="a" event="circle" handler="#b"></xforms:listener>)"
                           R"(<xforms:listener id="b" event="unused" handler="#a"></xforms:listener>)"
                           R"(<xforms:listener event="circle" handler="javascript:heard.push('next');">)"
                           R"(</xforms:listener></div>)"));
    EXPECT_EQ(form.script("heard = []; fire('d', 'self', true, true)"), "true");
    EXPECT_EQ(form.script("heard = []; fire('d', 'circle', true, true)"), "true");
    EXPECT_EQ(Heard(form), "next") << "the listener after the circle still runs";
}

// Registration is held once: registering again replaces it, UnRegister and
// Detach remove it, and a document ready after them registers again.
TEST(XmlEventsListeners, RegistrationIsHeldOnceAndRemoved)
{
    FormPage form(
        PageWith(R"(<div id="d">)" + Recorder("probe", R"(id="p" ev:event="e")") +
                 R"(<xforms:listener id="l" event="e" handler="javascript:heard.push('listener');">)"
                 R"(</xforms:listener></div>)"));
    ComPtr<IXFormsElement> probe = form.behavior<IXFormsElement>("p");
    ComPtr<IXFormsElement> listener = form.behavior<IXFormsElement>("l");
    ASSERT_TRUE(probe && listener);
    auto heardAfterFiring = [&] {
        form.script("heard = []; fire('d', 'e', true, true)");
        return Heard(form);
    };
    probe->Register();
    listener->Register();
    listener->Register();
    EXPECT_EQ(heardAfterFiring(), "probe,listener") << "each registered once";
    probe->UnRegister();
    probe->UnRegister();
    EXPECT_EQ(heardAfterFiring(), "listener");
    form.behavior<IElementBehavior>("p")->Notify(BEHAVIOREVENT_DOCUMENTREADY, nullptr);
    EXPECT_EQ(heardAfterFiring(), "listener,probe") << "document ready registers again";
    form.behavior<IElementBehavior>("l")->Detach();
    EXPECT_EQ(heardAfterFiring(), "probe") << "a detached element listens no more";
}

// The elements inside a model listen before the model's construction
// raises its events, although they reach document ready after the model:
// each handler runs once.
TEST(XmlEventsListeners, ElementsInsideTheModelHearItsConstruction)
{
    FormPage form(
        std::string(R"(<script>var heard = [];</script>)") +
        R"(<xforms:model id="m" xmlns:ev="http://www.w3.org/2001/xml-events">)"
        R"(<xforms:probe ev:event="xforms-ready" ev:handler="javascript:heard.push('probe-ready');">)"
        R"(</xforms:probe>)"
        R"(<xforms:listener event="xforms-model-construct-done")"
        R"( handler="javascript:heard.push('listener-done');"></xforms:listener>)"
        R"(</xforms:model>)");
    EXPECT_EQ(Heard(form), "listener-done,probe-ready");
}

}  // namespace
