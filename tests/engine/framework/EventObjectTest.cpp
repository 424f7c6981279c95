/*
 * Tests the framework's event objects and the functions around them. The event table is checked on
 * its own; the rest runs on EventPageTest's loaded page, with listeners that log "name@phase" into
 * calls. Those tests cover the life of an event made by CreateEvent and reset by initEvent, and
 * reaching the event's members by name through IDispatch. They also cover the context information
 * an event can carry, raising events by name through DispatchXFormsEvent, and how windows map to
 * event systems. Expected flags and results sit in tables of cases, each checked in a loop under
 * SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/EventTable.h"
#include "engine/framework/IDOMEventContextInfo.h"
#include "engine/framework/IDOMEventObject2.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/xml/dom/IXMLDOMNode.h"
#include "tests/engine/framework/EventTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

// One expected table row; when known is false the three flag fields are not checked.
struct TableCase {
    std::string name;
    bool known;
    bool native;
    bool bubbles;
    bool cancelable;
};

TEST(EventTableTest, NamesCarryTheirFlagsAndAreComparedExactly)
{
    // Names that differ from a known one only in case, and the empty name, are expected unknown,
    // so lookup is exact and case-sensitive.
    const TableCase cases[] = {
        {"click", true, true, true, true},
        {"selectstart", true, true, true, true},
        {"activate", true, true, true, true},
        {"xforms-focus", true, false, false, true},
        {"xforms-previous", true, false, false, true},
        {"xforms-submit", true, false, true, true},
        {"DOMActivate", true, false, true, true},
        {"xforms-value-changed", true, false, true, false},
        {"xforms-compute-exception", true, false, true, false},
        {"Click", false, false, false, false},
        {"domactivate", false, false, false, false},
        {"change", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const TableCase& given : cases) {
        SCOPED_TRACE(given.name);
        const EventFlags* flags = EventTable::find(given.name);
        // ASSERT ends the whole test at the first name whose presence differs, so later rows go
        // unchecked.
        ASSERT_EQ(flags != nullptr, given.known);
        if (!flags) continue;
        EXPECT_EQ(flags->native != VARIANT_FALSE, given.native);
        EXPECT_EQ(flags->bubbles != VARIANT_FALSE, given.bubbles);
        EXPECT_EQ(flags->cancelable != VARIANT_FALSE, given.cancelable);
    }
}

TEST_F(EventPageTest, AnEventHasNoTypeUntilInitEventWhichAlsoReadiesItForAnotherDispatch)
{
    ComPtr<IDOMEventObject> made;
    // CreateEvent accepts a type, but the event's type stays null until initEvent.
    ASSERT_EQ(system->CreateEvent(BStr("xforms-submit"), made.put()), S_OK);
    BStr type("before");
    // get_type overwrites the "before" text, so a null result shows it was written.
    made->get_type(&type);
    EXPECT_TRUE(type.isNull()) << "the type given to CreateEvent is not applied";

    // The second interface is queried from the same object to read the stopped and prevented
    // state.
    ComPtr<IDOMEventObject2> setup = made.query<IDOMEventObject2>();
    ASSERT_TRUE(setup);
    made->initEvent(BStr("xforms-submit"), VARIANT_TRUE, VARIANT_TRUE);
    made->stopPropagation();
    EXPECT_EQ(made->preventDefault(), S_OK);
    VARIANT_BOOL stopped = VARIANT_FALSE, allowed = VARIANT_TRUE;
    setup->get_stopped(&stopped);
    // The value read through get_prevented goes into allowed: it is expected VARIANT_FALSE after a
    // successful preventDefault and VARIANT_TRUE again after the next initEvent.
    setup->get_prevented(&allowed);
    EXPECT_EQ(stopped, VARIANT_TRUE);
    EXPECT_EQ(allowed, VARIANT_FALSE);

    // Initialising again, now not cancelable, clears both the stopped and the prevented state.
    made->initEvent(BStr("xforms-submit"), VARIANT_FALSE, VARIANT_FALSE);
    setup->get_stopped(&stopped);
    setup->get_prevented(&allowed);
    EXPECT_EQ(stopped, VARIANT_FALSE);
    EXPECT_EQ(allowed, VARIANT_TRUE);
    // preventDefault fails on a non-cancelable event and leaves the state as it was.
    EXPECT_EQ(made->preventDefault(), E_FAIL) << "no longer cancelable";
    setup->get_prevented(&allowed);
    EXPECT_EQ(allowed, VARIANT_TRUE);
    // With no out pointer, both target getters answer E_POINTER.
    EXPECT_EQ(made->get_target(nullptr), E_POINTER);
    EXPECT_EQ(made->get_currentTarget(nullptr), E_POINTER);
}

TEST_F(EventPageTest, ScriptReadsAndCallsTheEventByName)
{
    Calls seen;
    // Reads a property by name; the result is the element's id when the value is a dispatch object
    // that is an HTML element, else "not an element".
    auto idOf = [](IDispatch* object, const char* property) {
        Variant value;
        InvokeByName(object, property, DISPATCH_PROPERTYGET, {}, &value);
        ComPtr<IHTMLElement> element = value.type() == VT_DISPATCH
                                           ? ComPtr<IDispatch>(value.asDispatch()).query<IHTMLElement>()
                                           : nullptr;
        BStr id("not an element");
        if (element) element->get_id(&id);
        return std::string(property) + "=" + id.str();
    };
    // The listener on mid sees the event bubble up from b, hence eventPhase 3 and currentTarget
    // mid.
    listen("mid", "DOMActivate", "script", false, [&](IDOMEventObject* event) {
        ComPtr<IDispatch> byName(event);
        for (const char* property : {"type", "eventPhase", "bubbles", "cancelable", "timeStamp"})
            seen.push_back(std::string(property) + "=" + PropertyText(byName.get(), property));
        seen.push_back(idOf(byName.get(), "target"));
        seen.push_back(idOf(byName.get(), "currentTarget"));
        Variant result;
        // The method name is given in capitals and still resolves with result 0 (S_OK), so this
        // member is matched without regard to case.
        seen.push_back("preventDefault " + std::to_string(InvokeByName(byName.get(), "PREVENTDEFAULT",
                                                                       DISPATCH_METHOD, {}, &result)));
        seen.push_back("stopPropagation " + std::to_string(InvokeByName(byName.get(), "stopPropagation",
                                                                        DISPATCH_METHOD, {}, &result)));
    });
    // outer's listener would run next in the bubble; the stopPropagation call above keeps it from
    // running.
    listen("outer", "DOMActivate", "outer", false);
    EXPECT_FALSE(dispatch("b", "DOMActivate")) << "preventDefault by name prevents the default";
    EXPECT_EQ(seen,
              (Calls{"type=DOMActivate", "eventPhase=3", "bubbles=true", "cancelable=true", "timeStamp=0",
                     "target=b", "currentTarget=mid", "preventDefault 0", "stopPropagation 0"}));
    EXPECT_EQ(calls, Calls{"script@3"}) << "stopPropagation by name stops the climb";

    // A second event, typed and initialised only through IDispatch calls.
    ComPtr<IDOMEventObject> made;
    system->CreateEvent(BStr(), made.put());
    ComPtr<IDispatch> byName(made.get());
    Variant ignored;
    // initEvent by name takes the type, the bubbles flag and the cancelable flag in that order, as
    // the property reads below confirm.
    ASSERT_EQ(InvokeByName(byName.get(), "initEvent", DISPATCH_METHOD,
                           {Variant("xforms-hint"), Variant(false), Variant(true)}, &ignored),
              S_OK);
    EXPECT_EQ(PropertyText(byName.get(), "type"), "xforms-hint");
    EXPECT_EQ(PropertyText(byName.get(), "bubbles"), "false");
    EXPECT_EQ(PropertyText(byName.get(), "cancelable"), "true");
    EXPECT_EQ(PropertyText(byName.get(), "info"), "<not text>") << "no context information: a null object";
}

TEST_F(EventPageTest, ContextInformationKeepsTheFirstNodeOfAPropertyAndFailsForAnAbsentOne)
{
    ComPtr<IDOMEventContextInfo> info;
    // Context information attached to b, filled with two strings and two nodes under repeated
    // property names.
    ASSERT_EQ(CreateContextInfo(element("b").get(), info.put()), S_OK);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->AddString(BStr("errorinformation"), BStr("first")), S_OK);
    // A second value for the same property still succeeds, but lookups return the first.
    EXPECT_EQ(info->AddString(BStr("errorinformation"), BStr("second")), S_OK);
    ComPtr<IUnknown> unrelated = IdentityOf(element("mid"));
    EXPECT_EQ(info->AddNode(BStr("elementhtml"), unrelated.get()), S_OK);
    EXPECT_EQ(info->AddNode(BStr("elementhtml"), IdentityOf(element("b")).get()), S_OK);

    struct Lookup {
        std::string property;
        HRESULT result;
        std::string text;  // of an XML node, "" for another kind
    };
    const Lookup lookups[] = {
        {"errorinformation", S_OK, "first"},
        {"ErrorInformation", E_FAIL, ""},  // names are compared exactly
        {"missing", E_FAIL, ""},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.property);
        // Starts non-null so that a failed lookup can be seen to clear the out pointer.
        ComPtr<IUnknown> node(IdentityOf(element("outer")));  // replaced by the call
        EXPECT_EQ(info->GetContextInfo(BStr(lookup.property), node.put()), lookup.result);
        if (FAILED(lookup.result)) {
            EXPECT_FALSE(node);
            continue;
        }
        // A string value comes back as an XML node whose text is that string.
        ComPtr<IXMLDOMNode> text = node.query<IXMLDOMNode>();
        ASSERT_TRUE(text);
        BStr value;
        text->get_text(&value);
        EXPECT_EQ(value.str(), lookup.text);
        ComPtr<IXMLDOMDocument> owner;
        text->get_ownerDocument(owner.put());
        EXPECT_EQ(IdentityOf(owner), IdentityOf(system->ScratchDocument()))
            << "text nodes come from the window's scratch document";
    }
    ComPtr<IUnknown> node;
    // elementhtml was added first with mid and then with b; the lookup returns mid.
    ASSERT_EQ(info->GetContextInfo(BStr("elementhtml"), node.put()), S_OK);
    EXPECT_EQ(IdentityOf(node), unrelated) << "the first node stays";

    Variant byName;
    // Called by name through IDispatch, the lookup's result is a dispatch object.
    ASSERT_EQ(InvokeByName(ComPtr<IDispatch>(info.get()).get(), "GetContextInfo", DISPATCH_METHOD,
                           {Variant("errorinformation")}, &byName),
              S_OK);
    EXPECT_EQ(byName.type(), VT_DISPATCH);
}

TEST_F(EventPageTest, DispatchByNameRaisesOnlyTheNamesOfTheTableWithTheirFlags)
{
    Calls seen;
    // Logs the event's flags and whether it carries context information, once for each listener
    // call.
    auto flags = [&seen](IDOMEventObject* event) {
        VARIANT_BOOL bubbles = VARIANT_FALSE, cancelable = VARIANT_FALSE;
        event->get_bubbles(&bubbles);
        event->get_cancelable(&cancelable);
        ComPtr<IDOMEventContextInfo> info;
        event->get_info(info.put());
        seen.push_back(std::string(bubbles ? "bubbles" : "stays") + (cancelable ? " cancelable" : "") +
                       (info ? " with info" : ""));
    };
    // Listeners on b for two table names, a name absent from the table, and a case variant of a
    // table name.
    for (const char* type : {"xforms-focus", "xforms-ready", "no-such-event", "Xforms-ready"})
        listen("b", type, type, false, flags);
    ComPtr<IDOMEventContextInfo> info;
    ASSERT_EQ(CreateContextInfo(element("b").get(), info.put()), S_OK);

    struct Raise {
        std::string name;
        IDOMEventContextInfo* info;
        HRESULT result;
    };
    // Only the table names are raised; the other two get S_FALSE and no listener runs for them.
    const Raise raises[] = {
        {"xforms-focus", nullptr, S_OK},
        {"xforms-ready", info.get(), S_OK},
        {"no-such-event", nullptr, S_FALSE},
        {"Xforms-ready", nullptr, S_FALSE},
    };
    for (const Raise& raise : raises)
        EXPECT_EQ(DispatchXFormsEvent(element("b").get(), BStr(raise.name), raise.info), raise.result)
            << raise.name;
    // Phase 2 is the target phase: each event is raised at b itself.
    EXPECT_EQ(calls, (Calls{"xforms-focus@2", "xforms-ready@2"}));
    // xforms-focus neither bubbles nor lacks cancelability, as in the table, and the info given
    // with xforms-ready reaches its listener.
    EXPECT_EQ(seen, (Calls{"stays cancelable", "bubbles with info"}));
}

TEST_F(EventPageTest, EveryElementOfAWindowSharesOneEventSystemAndAnotherWindowHasItsOwn)
{
    ComPtr<CEventSystem> same;
    // The fixture took its system from b, so box, another element of the same page, yields the
    // same object.
    ASSERT_EQ(GetEventSystem(element("box").get(), same.put()), S_OK);
    EXPECT_EQ(same, system);

    // A second load of the same page text gets another window and so a different event system.
    LoadedPage other{kEventPage};
    ComPtr<CEventSystem> another;
    ASSERT_EQ(GetEventSystem(other.element("b").get(), another.put()), S_OK);
    EXPECT_NE(another, system);
    // A null element is rejected with E_POINTER.
    EXPECT_EQ(GetEventSystem(nullptr, another.put()), E_POINTER);
}

}  // namespace
