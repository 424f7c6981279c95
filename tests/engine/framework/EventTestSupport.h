#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/framework/CEventSystem.h"
#include "engine/framework/IDOMEventListener.h"
#include "engine/framework/IDOMEventObject.h"
#include "platform/com/ComObject.h"
#include "tests/host/page/PageTestSupport.h"

// A listener that records each call as "NAME@PHASE" and then runs its action.
class CRecordingListener final : public ComObject<IDOMEventListener> {
public:
    using Action = std::function<void(IDOMEventObject* event)>;
    CRecordingListener(std::vector<std::string>& calls, std::string name, Action action = {})
        : calls_(calls), name_(std::move(name)), action_(std::move(action))
    {
    }

    HRESULT handleEvent(IDOMEventObject* event) override;

private:
    std::vector<std::string>& calls_;
    std::string name_;
    Action action_;
};

// The page the event tests dispatch in: nested elements whose page script
// reports its onclick handlers as alerts, and a check box.
inline constexpr std::string_view kEventPage =
    R"html(<html><body><div id="outer" onclick="alert('page outer')"><p id="mid">)html"
    R"html(<button id="b" onclick="alert('page b')">go</button></p></div>)html"
    R"html(<input type="checkbox" id="box"></body></html>)html";

// A loaded page and the event system of its window. Listeners record into
// calls, which the page's alerts share so that the two orders can be told.
class EventPageTest : public ::testing::Test {
protected:
    void SetUp() override;

    ComPtr<IHTMLElement> element(const std::string& id) { return loaded.element(id); }
    ComPtr<IDOMEventListener> listener(const std::string& name, CRecordingListener::Action action = {});
    // Registers a recording listener named name on the element with that id.
    ComPtr<IDOMEventListener> listen(const std::string& id, const std::string& type, const std::string& name,
                                     bool capture, CRecordingListener::Action action = {});
    // A new event of the type, with the flags the event table gives it.
    ComPtr<IDOMEventObject> event(const std::string& type);
    // Dispatches a new event of the type at the element; the default-allowed flag.
    bool dispatch(const std::string& id, const std::string& type);

    LoadedPage loaded{kEventPage};
    std::vector<std::string>& calls = loaded.messages;
    ComPtr<CEventSystem> system;
};

// The id of an event's current target, "" when it has none.
std::string CurrentTargetId(IDOMEventObject* event);
