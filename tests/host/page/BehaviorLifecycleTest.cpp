/*
 * Tests the lifecycle of element behaviours as pages load, change and unload. Before each test
 * CTestBehaviorFactory is installed with a fresh shared log, and every behaviour writes its Init,
 * ContentReady, DocumentReady and Detach notifications there as tag#id. LoadedPage parses the
 * markup; settling its loop delivers the document-ready notices for markup inserted later. Further
 * tests cover addBehavior and removeBehavior, script names that reach a behaviour's members, and
 * default behaviours found in the registry or not found at all.
 */
#include <gtest/gtest.h>

#include "host/events/HtmlEventNames.h"
#include "host/page/CHTMLWindow.h"
#include "platform/browser/IElementBehaviorFactory.h"
#include "platform/browser/IHTMLElement2.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/IConnectionPoint.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"
#include "tests/host/page/PageTestSupport.h"
#include "tests/host/page/TestBehaviors.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// The IMPORT ties the XF prefix to the default behaviour VQTEST; the xf:input inside the instance
// is data, and the plain span has no prefix.
constexpr std::string_view kFormPage =
    R"(<html><head><?IMPORT namespace="XF" implementation="#default#VQTEST"?></head>
<body><xf:model id="m"><xf:instance id="i"><data><xf:input id="not-an-element">1</xf:input></data></xf:instance></xf:model>
<xf:group id="g"><xf:input id="in"></xf:input><xf:plain id="p"/></xf:group><span id="s"></span></body></html>)";

class BehaviorLifecycleTest : public ::testing::Test {
protected:
    // Installed per test with that test's own log, so entries always start empty.
    void SetUp() override { CTestBehaviorFactory::Install(log); }

    std::shared_ptr<BehaviorLog> log = std::make_shared<BehaviorLog>();
};

TEST_F(BehaviorLifecycleTest, LoadingAttachesAtStartTellsContentReadyAtEndAndDocumentReadyAfterTheWholePage)
{
    LoadedPage loaded(kFormPage);
    // Init comes at an element's start tag and ContentReady at its end tag, so the nested instance
    // is ready before its model; DocumentReady follows the whole page in attach order, and the
    // input inside the instance never appears.
    const std::vector<std::string> expected{
        "Init model#m",
        "Init instance#i",
        "ContentReady instance#i",
        "ContentReady model#m",
        "Init group#g",
        "Init input#in",
        "ContentReady input#in",
        "ContentReady group#g",
        "DocumentReady model#m",
        "DocumentReady instance#i",
        "DocumentReady group#g",
        "DocumentReady input#in",
    };
    EXPECT_EQ(log->entries, expected);
    // The factory declared instance literal: its content stays markup text.
    ASSERT_FALSE(log->contentAtReady.empty());
    // The instance is the only behaviour that records its content here, and it is the first entry.
    EXPECT_EQ(log->contentAtReady.front().first, "instance#i");
    EXPECT_EQ(log->contentAtReady.front().second,
              R"(<data><xf:input id="not-an-element">1</xf:input></data>)");
}

TEST_F(BehaviorLifecycleTest, UnloadRaisesTheWindowsUnloadBeforeDetachingEveryBehaviourInAttachOrder)
{
    LoadedPage loaded(kFormPage);
    ComPtr<IConnectionPointContainer> window(
        static_cast<IConnectionPointContainer*>(&loaded.page->windowObject()));
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(window->FindConnectionPoint(html_event_names::windowEvents, point.put()), S_OK);
    std::vector<std::string> sinkCalls;
    std::uint32_t cookie = 0;
    // The unload handler writes into the same log, so its entry's position shows the window event
    // is raised before any behaviour detaches.
    point->Advise(
        MakeObject<CRecordingHandler>(sinkCalls, "unload",
                                      [this](const DispatchArguments&, DISPID member) {
                                          log->entries.push_back("window event " + std::to_string(member));
                                          return Variant();
                                      })
            .get(),
        &cookie);
    // Clearing after load leaves only what unload produces.
    log->entries.clear();
    loaded.page->unload();
    const std::vector<std::string> expected{"window event 1008", "Detach model#m", "Detach instance#i",
                                            "Detach group#g", "Detach input#in"};
    EXPECT_EQ(log->entries, expected);
}

TEST_F(BehaviorLifecycleTest, InsertedMarkupHasItsBehavioursWhenTheCallReturnsAndDocumentReadyAfterwards)
{
    LoadedPage loaded(kFormPage);
    log->entries.clear();
    ComPtr<IHTMLElement> group = loaded.element("g");
    // Init and ContentReady for the new input happen inside put_innerHTML, before it returns.
    ASSERT_EQ(group->put_innerHTML(BStr(R"(<xf:input id="n1"></xf:input>)")), S_OK);

    ComPtr<ITestBehavior> behavior = loaded.element("n1").query<ITestBehavior>();
    ASSERT_TRUE(behavior) << "asking the new element for the behaviour's interface";
    EXPECT_EQ(behavior->elementLabel(), "input#n1");
    EXPECT_EQ(log->entries, (std::vector<std::string>{"Init input#n1", "ContentReady input#n1"}));

    // DocumentReady for inserted markup waits for the loop.
    loaded.loop.settle();
    EXPECT_EQ(log->entries.back(), "DocumentReady input#n1");
}

// Elements inserted one at a time, as a repeat inserts its items: each
// behaviour hears document ready once, after its own insert, and never
// again; a second behaviour on an element already attached hears it alone;
// at unload every element is detached once, in the order it was first
// attached, with all its behaviours.
TEST_F(BehaviorLifecycleTest, BehavioursInsertedOneAtATimeHearDocumentReadyOnceEach)
{
    LoadedPage loaded(kFormPage);
    ComPtr<IHTMLElement> group = loaded.element("g");
    log->entries.clear();
    for (const char* id : {"n1", "n2", "n3"}) {
        ASSERT_EQ(group->insertAdjacentHTML(BStr("beforeEnd"),
                                            BStr(std::string(R"(<xf:input id=")") + id + R"("></xf:input>)")),
                  S_OK);
        // Settling after each insert gives each new input its DocumentReady before the next one
        // arrives.
        loaded.loop.settle();
    }
    const std::vector<std::string> inserted{
        "Init input#n1", "ContentReady input#n1", "DocumentReady input#n1",
        "Init input#n2", "ContentReady input#n2", "DocumentReady input#n2",
        "Init input#n3", "ContentReady input#n3", "DocumentReady input#n3",
    };
    EXPECT_EQ(log->entries, inserted);

    log->entries.clear();
    const Variant model{ComPtr<IDispatch>(loaded.element("m"))};
    std::int32_t cookie = 0;
    // A second behaviour from the model on n1, which already has one; only the new behaviour hears
    // the three notifications.
    ASSERT_EQ(loaded.element("n1").query<IHTMLElement2>()->addBehavior(BStr("{second}"), &model, &cookie),
              S_OK);
    loaded.loop.settle();
    EXPECT_EQ(log->entries,
              (std::vector<std::string>{"Init input#n1", "ContentReady input#n1", "DocumentReady input#n1"}));

    log->entries.clear();
    loaded.page->unload();
    // n1 is detached twice, once per behaviour, at the place where it was first attached.
    const std::vector<std::string> detached{"Detach model#m",  "Detach instance#i", "Detach group#g",
                                            "Detach input#in", "Detach input#n1",   "Detach input#n1",
                                            "Detach input#n2", "Detach input#n3"};
    EXPECT_EQ(log->entries, detached);
}

TEST_F(BehaviorLifecycleTest, AddBehaviorTakesItsFactoryFromTheElementItIsGivenAndRemoveBehaviorDetaches)
{
    LoadedPage loaded(kFormPage);
    log->entries.clear();
    ComPtr<IHTMLElement2> span = loaded.element("s").query<IHTMLElement2>();
    const Variant model{ComPtr<IDispatch>(loaded.element("m"))};
    ASSERT_TRUE(loaded.element("m").query<IElementBehaviorFactory>())
        << "the model element hands out its behaviour";

    std::int32_t cookie = 0;
    // The factory comes from the model element passed in; a successful add returns a cookie above
    // 0, and the span reports its tag as SPAN.
    ASSERT_EQ(span->addBehavior(BStr("{renderer}"), &model, &cookie), S_OK);
    EXPECT_GT(cookie, 0);
    EXPECT_EQ(log->entries, (std::vector<std::string>{"Init SPAN#s", "ContentReady SPAN#s"}));
    EXPECT_TRUE(span.query<ITestBehavior>());
    loaded.loop.settle();
    EXPECT_EQ(log->entries.back(), "DocumentReady SPAN#s");

    std::int32_t refused = 0;
    // The factory refuses this name, so the call fails with E_FAIL, the cookie stays 0 and the
    // error info names it.
    EXPECT_EQ(span->addBehavior(BStr("refuse"), &model, &refused), E_FAIL);
    EXPECT_EQ(refused, 0);
    EXPECT_NE(error_info::Take().find("refuse"), std::string::npos);

    VARIANT_BOOL removed = VARIANT_FALSE;
    // Removing by cookie detaches the behaviour, and the span then no longer hands out its
    // interface.
    ASSERT_EQ(span->removeBehavior(cookie, &removed), S_OK);
    EXPECT_EQ(removed, VARIANT_TRUE);
    EXPECT_EQ(log->entries.back(), "Detach SPAN#s");
    EXPECT_FALSE(span.query<ITestBehavior>());
}

TEST_F(BehaviorLifecycleTest, ScriptNamesReachTheElementsOwnMembersFirstThenItsBehaviours)
{
    LoadedPage loaded(kFormPage);
    ComPtr<IHTMLElement> input = loaded.element("in");
    Variant greeting;
    // greet is a behaviour method: it can be called, but reading it as a property gives
    // DISP_E_MEMBERNOTFOUND.
    ASSERT_EQ(InvokeByName(input.get(), "greet", DISPATCH_METHOD, {Variant("Ann")}, &greeting), S_OK);
    EXPECT_EQ(greeting.asString().str(), "hello Ann from input#in");
    Variant asProperty;
    EXPECT_EQ(InvokeByName(input.get(), "greet", DISPATCH_PROPERTYGET, {}, &asProperty),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(PropertyText(input.get(), "relevant"), "true");
    // tagName is the element's own member and answers first; relevant comes from the behaviour.
    EXPECT_EQ(PropertyText(input.get(), "tagName"), "input");
    EXPECT_FALSE(loaded.element("p").query<ITestBehavior>()) << "the factory made nothing for xf:plain";
}

// A behaviour's member keeps its id however often it is named, and each id
// still reaches its own member.
TEST_F(BehaviorLifecycleTest, ABehavioursMemberKeepsItsIdEachTimeItIsNamed)
{
    LoadedPage loaded(kFormPage);
    ComPtr<IHTMLElement> input = loaded.element("in");
    DISPID greet = DISPID_UNKNOWN;
    DISPID relevant = DISPID_UNKNOWN;
    ASSERT_EQ(input->GetIDsOfNames("greet", &greet), S_OK);
    ASSERT_EQ(input->GetIDsOfNames("relevant", &relevant), S_OK);
    EXPECT_NE(greet, relevant);
    // Alternating the two names for 100 lookups must always return the ids first given out.
    for (int i = 0; i < 100; ++i) {
        DISPID again = DISPID_UNKNOWN;
        ASSERT_EQ(input->GetIDsOfNames(i % 2 ? "greet" : "relevant", &again), S_OK);
        EXPECT_EQ(again, i % 2 ? greet : relevant) << "lookup " << i;
    }
    Variant greeting;
    // The kept id still calls greet.
    ASSERT_EQ(input->Invoke(greet, DISPATCH_METHOD, {Variant("Ann")}, &greeting), S_OK);
    EXPECT_EQ(greeting.asString().str(), "hello Ann from input#in");
}

TEST_F(BehaviorLifecycleTest, InstalledDefaultBehavioursAreFoundInTheRegistry)
{
    // The temporary registry holds the key written below, so nothing is left in the real one.
    TemporaryRegistry registry;
    RegistryKey behaviors;
    ASSERT_EQ(Registry::Process()
                  .root(RegistryRoot::LocalMachine)
                  .create("SOFTWARE\\Microsoft\\Internet Explorer\\Default Behaviors", &behaviors),
              S_OK);
    behaviors.setValue("VQRegistered", RegistryValue::String("CLSID:7E570002-0001-4000-8000-000000000002"));
    // The import names vqregistered in lower case, while the value is named VQRegistered, so the
    // name is looked up without regard to case.
    LoadedPage loaded(
        R"(<?IMPORT namespace="xf" implementation="#default#vqregistered"?><xf:input id="a"></xf:input>)");
    EXPECT_EQ(log->entries.front(), "Init input#a");
    EXPECT_TRUE(loaded.element("a").query<ITestBehavior>());
}

TEST_F(BehaviorLifecycleTest, AnImportOfAnUnknownImplementationLeavesThePageWithoutBehaviours)
{
    // An implementation that is neither built in nor registered attaches nothing: no log entries
    // and no behaviour interface.
    LoadedPage loaded(
        R"(<?IMPORT namespace="xf" implementation="#default#nothing"?><xf:input id="a"></xf:input>)");
    EXPECT_TRUE(log->entries.empty());
    EXPECT_FALSE(loaded.element("a").query<ITestBehavior>());
}

}  // namespace
