/*
 * Tests two registry-driven features against a temporary registry. The first registers
 * CTestHelperObject as a COM class and creates a browser helper objects key named by the same
 * class id. It then opens a window and checks that one helper was made, that its site leads to a
 * browser, that the window's browser object hands out the page's own document, and that the helper
 * lost its site when the browser went away. The second adds user-agent tokens to the registry,
 * applies them, and checks the result before restoring the network settings.
 */
#include <gtest/gtest.h>

#include "host/loop/EventLoop.h"
#include "host/net/RegisteredUserAgent.h"
#include "host/page/HtmlPage.h"
#include "host/windows/Browser.h"
#include "host/windows/CWebBrowser.h"
#include "host/windows/HeadlessDialogs.h"
#include "platform/browser/IWebBrowser2.h"
#include "platform/com/ClassTable.h"
#include "platform/com/IObjectWithSite.h"
#include "platform/com/IServiceProvider.h"
#include "platform/net/NetworkSettings.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// What the helper objects were told: "site" with the browser's location at
// that moment, or "no site".
std::vector<std::string>& HelperLog()
{
    // A function-local static lets SetSite append without any access to the test. It outlives each
    // test, so the test clears it first.
    static std::vector<std::string> log;
    return log;
}

class CTestHelperObject final : public ComObject<IObjectWithSite> {
public:
    // The registry key in the test names this same id, in braces and upper case.
    static constexpr CLSID clsid{0x7e570003, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

    HRESULT SetSite(IUnknown* site) override
    {
        // The site is stored before anything else so that GetSite works. A null site also clears
        // what was held before.
        site_ = ComPtr<IUnknown>(site);
        if (!site) {
            HelperLog().push_back("no site");
            return S_OK;
        }
        ComPtr<IWebBrowser2> browser;
        ComPtr<IServiceProvider> services = site_.query<IServiceProvider>();
        // The browser is looked up as a service through the site's IServiceProvider. If the site
        // offers no provider, or the lookup fails, the log says "site without browser".
        if (services) services->QueryService(SID_SWebBrowserApp, IWebBrowser2::iid, browser.putVoid());
        HelperLog().push_back(browser ? "site with browser" : "site without browser");
        return S_OK;
    }
    HRESULT GetSite(const IID& iid, void** site) override
    {
        // Returns E_FAIL while no site is held; otherwise it asks the site for the requested
        // interface.
        return site_ ? site_->QueryInterface(iid, site) : E_FAIL;
    }

private:
    ComPtr<IUnknown> site_;
};

TEST(BrowserHelperObjects, EachTopLevelWindowMakesTheRegisteredHelpersAndTakesTheirSiteAwayWhenItGoes)
{
    TemporaryRegistry registry;
    HelperLog().clear();
    // The class has to be registered before the window opens, because opening the window is what
    // creates the helpers.
    class_table::Register(CTestHelperObject::clsid, {}, class_table::CreatorOf<CTestHelperObject>());
    RegistryKey helpers;
    ASSERT_EQ(Registry::Process()
                  .root(RegistryRoot::LocalMachine)
                  .create("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\"
                          "{7E570003-0001-4000-8000-000000000003}",
                          &helpers),
              S_OK);
    {
        // The inner scope destroys the browser before the final log check, and that destruction is
        // what adds "no site".
        EventLoop loop;
        HeadlessDialogs dialogs([](const std::string&) {});
        Browser browser(loop, dialogs, [](const std::string&) {});
        BrowserWindow& window = browser.open("about:blank");
        EXPECT_EQ(window.helperObjectCount(), 1u);
        EXPECT_EQ(HelperLog(), (std::vector<std::string>{"site with browser"}));

        ComPtr<IDispatch> document;
        ASSERT_EQ(window.browserObject()->get_Document(document.put()), S_OK);
        // IdentityOf compares COM identities rather than raw interface pointers, which can differ
        // for the same object.
        EXPECT_EQ(IdentityOf(document).get(), IdentityOf(window.page()->documentObject()).get());
    }
    EXPECT_EQ(HelperLog(), (std::vector<std::string>{"site with browser", "no site"}));
    // Unregistering keeps later tests from creating this helper.
    class_table::Unregister(CTestHelperObject::clsid);
}

TEST(RegisteredUserAgent, DownloadsNameTheTokensComponentsRegistered)
{
    TemporaryRegistry registry;
    RegistryKey postPlatform;
    ASSERT_EQ(
        Registry::Process()
            .root(RegistryRoot::LocalMachine)
            .create(
                "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\User Agent\\Post Platform",
                &postPlatform),
        S_OK);
    // Only the value names matter; each name is a token, and its string value is left empty.
    postPlatform.setValue("vqforms/1.00", RegistryValue::String(""));
    postPlatform.setValue("example/2.0", RegistryValue::String(""));
    // The settings are saved before Apply changes them and restored at the end, so later tests see
    // them unchanged.
    const NetworkSettings before = NetworkSettings::Current();
    registered_user_agent::Apply();
    const std::string agent = NetworkSettings::Current().userAgent();
    EXPECT_NE(agent.find("example/2.0"), std::string::npos) << agent;
    // find and rfind agree when the token occurs no more than once.
    EXPECT_EQ(agent.find("vqforms/1.00"), agent.rfind("vqforms/1.00"))
        << "a token already there is not repeated";
    NetworkSettings::SetCurrent(before);
}

}  // namespace
