#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/loop/EventLoop.h"
#include "host/page/HtmlPage.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// A page loaded from markup, with its messages (alerts, script errors) kept.
struct LoadedPage {
    explicit LoadedPage(std::string_view html, std::string url = "file:///tmp/page.html");
    ComPtr<IHTMLElement> element(const std::string& id);

    std::vector<std::string> messages;
    EventLoop loop{EventLoop::Clock::Virtual};
    std::unique_ptr<HtmlPage> page;
};

// A callback object as components hand the page: its default member (or any
// member, for a sink) records the call and runs an optional action.
class CRecordingHandler final : public ComObject<IDispatch> {
public:
    using Action = std::function<Variant(const DispatchArguments& arguments, DISPID member)>;
    CRecordingHandler(std::vector<std::string>& calls, std::string name, Action action = {})
        : calls_(calls), name_(std::move(name)), action_(std::move(action))
    {
    }

    HRESULT GetIDsOfNames(const std::string&, DISPID* id) override
    {
        *id = DISPID_VALUE;
        return S_OK;
    }
    HRESULT Invoke(DISPID member, std::uint16_t, const DispatchArguments& arguments, Variant* result) override
    {
        calls_.push_back(name_);
        if (action_ && result) *result = action_(arguments, member);
        return S_OK;
    }

private:
    std::vector<std::string>& calls_;
    std::string name_;
    Action action_;
};

// Reads a property by name as text.
std::string PropertyText(IDispatch* object, const std::string& name);
