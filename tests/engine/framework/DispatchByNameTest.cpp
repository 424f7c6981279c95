/*
 * Checks that dispatching an XForms event by name at an element with an event-target behaviour
 * goes through that behaviour. The behaviour records the dispatch, runs the walk through the
 * shared event system, and records its default action unless a listener prevented it. The fixture
 * attaches one such behaviour to element "b". Element "mid" has none, so a dispatch there reaches
 * only the listener.
 */
#include <gtest/gtest.h>

#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/IDOMEventTarget.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IElementBehaviorFactory.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLElement2.h"
#include "tests/engine/framework/EventTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

// An element behaviour of the engine's kind as far as events go: it
// dispatches what it is handed at its element and runs its default action
// when no listener prevented it. It is its own factory, for addBehavior.
class CDispatchingBehavior final
    : public ComObject<IDOMEventTarget, IElementBehavior, IElementBehaviorFactory> {
public:
    CDispatchingBehavior(Calls& calls, CEventSystem& system, ComPtr<IHTMLElement> element)
        : calls_(calls), system_(&system), element_(std::move(element))
    {
    }

    // Records the event type first, then runs the walk at the element. The default action entry is
    // added only when the dispatch succeeded and defaultAllowed came back true, so a prevented
    // cancelable event shows no default action.
    HRESULT dispatchEvent(IDOMEventObject* event, VARIANT_BOOL* defaultAllowed) override
    {
        BStr type;
        event->get_type(&type);
        calls_.push_back("behaviour dispatches " + type.str());
        HRESULT hr = system_->RunDispatch(element_.get(), event, defaultAllowed);
        if (SUCCEEDED(hr) && *defaultAllowed) calls_.push_back("default action of " + type.str());
        return hr;
    }
    // The tests reach the behaviour only through dispatchEvent; these other target and script
    // methods return errors.
    HRESULT addEventListener(const BStr&, IDOMEventListener*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT removeEventListener(const BStr&, IDOMEventListener*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT dispatchEventEx(IDispatch*, IDOMEventObject*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const std::string&, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, std::uint16_t, const DispatchArguments&, Variant*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT Init(IElementBehaviorSite*) override { return S_OK; }
    HRESULT Notify(std::int32_t, Variant*) override { return S_OK; }
    // Drops the element and event-system references, so the behaviour no longer holds them once it
    // leaves the element.
    HRESULT Detach() override
    {
        element_.reset();
        system_.reset();
        return S_OK;
    }
    // Returns itself with a new reference for any name, so addBehavior attaches this same object,
    // which then acts as the element's event target.
    HRESULT FindBehavior(const BStr&, const BStr&, IElementBehaviorSite*,
                         IElementBehavior** behavior) override
    {
        *behavior = ComPtr<IElementBehavior>(this).detach();
        return S_OK;
    }

private:
    // This refers to the fixture's log, which must outlive the behaviour.
    Calls& calls_;
    ComPtr<CEventSystem> system_;
    ComPtr<IHTMLElement> element_;
};

struct ByNameCase {
    std::string title;
    std::string id;
    std::string type;
    bool prevent;
    Calls expected;
};

class DispatchByNameTest : public EventPageTest, public ::testing::WithParamInterface<ByNameCase> {
protected:
    void SetUp() override
    {
        EventPageTest::SetUp();
        auto behavior = MakeObject<CDispatchingBehavior>(calls, *system, element("b"));
        // The behaviour reaches addBehavior as a factory wrapped in a Variant; its FindBehavior
        // then hands back the same object.
        const Variant factory{ComPtr<IUnknown>(static_cast<IElementBehaviorFactory*>(behavior.get()))};
        std::int32_t cookie = 0;
        ASSERT_EQ(element("b").query<IHTMLElement2>()->addBehavior(BStr("#test"), &factory, &cookie), S_OK);
    }
};

TEST_P(DispatchByNameTest, AnElementWithABehaviourDispatchesItselfAndRunsItsDefaultAction)
{
    const ByNameCase& given = GetParam();
    // The listener is registered as non-capturing and prevents the default only when the case
    // asks. Each case therefore records one listener@2 entry at the target.
    listen(given.id, given.type, "listener", false, [&given](IDOMEventObject* event) {
        if (given.prevent) event->preventDefault();
    });
    EXPECT_EQ(DispatchXFormsEvent(element(given.id).get(), BStr(given.type), nullptr), S_OK);
    EXPECT_EQ(calls, given.expected);
}

// NotCancelable shows that preventing xforms-value-changed still lets the default action run.
// PlainElement has no behaviour, so only the listener appears in the log.
INSTANTIATE_TEST_SUITE_P(
    Behaviour, DispatchByNameTest,
    ::testing::Values(
        ByNameCase{"Allowed",
                   "b",
                   "xforms-submit",
                   false,
                   {"behaviour dispatches xforms-submit", "listener@2", "default action of xforms-submit"}},
        ByNameCase{
            "Prevented", "b", "xforms-submit", true, {"behaviour dispatches xforms-submit", "listener@2"}},
        ByNameCase{"NotCancelable",
                   "b",
                   "xforms-value-changed",
                   true,
                   {"behaviour dispatches xforms-value-changed", "listener@2",
                    "default action of xforms-value-changed"}},
        ByNameCase{"PlainElement", "mid", "xforms-submit", false, {"listener@2"}}),
    [](const ::testing::TestParamInfo<ByNameCase>& info) { return info.param.title; });

}  // namespace
