/*
 * Implements the recording listener and the EventPageTest helpers, which register listeners, make
 * events flagged from the event table and dispatch them through the window's event system.
 */
#include "tests/engine/framework/EventTestSupport.h"

#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/EventTable.h"
#include "platform/browser/IHTMLElement.h"

HRESULT CRecordingListener::handleEvent(IDOMEventObject* event)
{
    std::uint32_t phase = 0;
    event->get_eventPhase(&phase);
    // Logs before the action runs, so entries from the action's nested dispatches come after this
    // one.
    calls_.push_back(name_ + "@" + std::to_string(phase));
    if (action_) action_(event);
    return S_OK;
}

void EventPageTest::SetUp()
{
    // The event system is taken through b; other elements of the page give the same one.
    ASSERT_EQ(GetEventSystem(element("b").get(), system.put()), S_OK);
    ASSERT_TRUE(system);
}

ComPtr<IDOMEventListener> EventPageTest::listener(const std::string& name, CRecordingListener::Action action)
{
    return ComPtr<IDOMEventListener>(MakeObject<CRecordingListener>(calls, name, std::move(action)));
}

ComPtr<IDOMEventListener> EventPageTest::listen(const std::string& id, const std::string& type,
                                                const std::string& name, bool capture,
                                                CRecordingListener::Action action)
{
    ComPtr<IDOMEventListener> made = listener(name, std::move(action));
    EXPECT_EQ(system->AddListener(element(id).get(), BStr(type), made.get(), ToVariantBool(capture)), S_OK);
    return made;
}

ComPtr<IDOMEventObject> EventPageTest::event(const std::string& type)
{
    ComPtr<IDOMEventObject> made;
    // CreateEvent leaves the type unset, so initEvent does the typing; names absent from the table
    // bubble and are cancelable.
    EXPECT_EQ(system->CreateEvent(BStr(type), made.put()), S_OK);
    const EventFlags* flags = EventTable::find(type);
    made->initEvent(BStr(type), flags ? flags->bubbles : VARIANT_TRUE,
                    flags ? flags->cancelable : VARIANT_TRUE);
    return made;
}

bool EventPageTest::dispatch(const std::string& id, const std::string& type)
{
    // Stays false if RunDispatch does not write it.
    VARIANT_BOOL allowed = VARIANT_FALSE;
    EXPECT_EQ(system->RunDispatch(element(id).get(), event(type).get(), &allowed), S_OK);
    return allowed != VARIANT_FALSE;
}

std::string CurrentTargetId(IDOMEventObject* event)
{
    ComPtr<IDispatch> current;
    event->get_currentTarget(current.put());
    ComPtr<IHTMLElement> element = current.query<IHTMLElement>();
    BStr id;
    // An absent current target, or one that is not an HTML element, gives the empty string.
    if (element) element->get_id(&id);
    return id.str();
}
