/*
 * Tests how the browser helper reacts to gaining and losing a site. In a listed process, setting a
 * site registers the page filters with the installed download session. They are unregistered when
 * the last helper clears its site or is released. A RecordingSession stands in for the session and
 * logs each call, and the fixture installs it for the length of each test. Helpers share one
 * registration through FilterRegistration::Process(), whose members() the tests read.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/ServerObject.h"
#include "pagefilter/filters/CVQCSSFilter.h"
#include "pagefilter/filters/CVQHTMLFilter.h"
#include "pagefilter/site/CVQSite.h"
#include "pagefilter/site/FilterRegistration.h"
#include "platform/com/ComObject.h"
#include "platform/net/IInternetSession.h"
#include "platform/net/InternetSession.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

// A download session that records what is registered with it, as
// "+type CLASS" and "-type"; it holds the factories as a session does.
class RecordingSession final : public ComObject<IInternetSession> {
public:
    // The factory is stored even when the type is refused, so a refused type still has to be
    // unregistered; the result is E_FAIL only for a type equal to refusedType.
    HRESULT RegisterMimeFilter(IClassFactory* factory, const CLSID& clsid, const BStr& mimeType) override
    {
        std::lock_guard guard(lock_);
        // Any class other than the HTML filter's is logged as css.
        log.push_back("+" + mimeType.str() + (clsid == CLSID_VQHTMLFilter ? " html" : " css"));
        factories_.emplace_back(mimeType.str(), factory);
        return mimeType.str() == refusedType ? E_FAIL : S_OK;
    }
    HRESULT UnregisterMimeFilter(IClassFactory* factory, const BStr& mimeType) override
    {
        std::lock_guard guard(lock_);
        for (auto entry = factories_.begin(); entry != factories_.end(); ++entry) {
            // Only an entry with both the same type and the very factory registered matches; the
            // first such entry is removed, so a pair registered twice needs two calls.
            if (entry->first == mimeType.str() && entry->second.get() == factory) {
                factories_.erase(entry);
                log.push_back("-" + mimeType.str());
                return S_OK;
            }
        }
        // An unmatched call is still logged, marked so a log comparison shows a stray
        // unregistration.
        log.push_back("-" + mimeType.str() + " (not registered)");
        return S_FALSE;
    }
    // Factories still held, that is, registrations not yet undone.
    std::size_t registered() const { return factories_.size(); }

    std::vector<std::string> log;
    std::string refusedType;

private:
    std::mutex lock_;
    std::vector<std::pair<std::string, ComPtr<IClassFactory>>> factories_;
};

class HelperSite : public testing::Test {
protected:
    // The session is installed before any helper exists and removed after the test, so every
    // helper made in a test body finds it.
    HelperSite() : session_(MakeObject<RecordingSession>()) { internet_session::Install(session_); }
    ~HelperSite() override { internet_session::Install(nullptr); }

    // Adds a subkey named pagefilter_tests under the installable-processes key in the test
    // registry; the tests show a helper registers nothing until it exists.
    static void ListThisProcess()
    {
        RegistryKey key;
        Registry::Process()
            .root(RegistryRoot::LocalMachine)
            .create(std::string(CVQSite::kInstallableProcessesKey) + "\\pagefilter_tests", &key);
    }
    // Made through the server object, asking for IObjectWithSite.
    static ComPtr<IObjectWithSite> NewHelper()
    {
        ComPtr<IObjectWithSite> helper;
        ServerObject<CVQSite>::Create(IObjectWithSite::iid, helper.putVoid());
        return helper;
    }
    // Any object stands for the browser.
    ComPtr<IUnknown> browser_ = MakeObject<RecordingSession>();
    ComPtr<RecordingSession> session_;
    TemporaryRegistry registry_;
};

TEST_F(HelperSite, RegistersTheFiltersInOrderAndTakesThemAwayWithItsSite)
{
    ListThisProcess();
    ComPtr<IObjectWithSite> helper = NewHelper();
    EXPECT_EQ(helper->SetSite(browser_.get()), S_OK);
    // Four registrations in this order, with only text/css tied to the CSS filter's class.
    EXPECT_EQ(session_->log, (std::vector<std::string>{"+application/xhtml+xml html", "+text/css css",
                                                       "+text/html html", "+text/xhtml html"}));
    ComPtr<IUnknown> site;
    EXPECT_EQ(helper->GetSite(IUnknown::iid, site.putVoid()), S_OK);
    EXPECT_TRUE(site == browser_);
    session_->log.clear();
    EXPECT_EQ(helper->SetSite(nullptr), S_OK);
    // Removal runs in a different order from registration, and every factory is let go.
    EXPECT_EQ(session_->log,
              (std::vector<std::string>{"-text/css", "-text/html", "-text/xhtml", "-application/xhtml+xml"}));
    EXPECT_EQ(session_->registered(), 0u);
    // With the site cleared, GetSite fails with E_FAIL.
    EXPECT_EQ(helper->GetSite(IUnknown::iid, site.putVoid()), E_FAIL);
}

TEST_F(HelperSite, DoesNothingInAProcessThatIsNotListedUntilItIs)
{
    ComPtr<IObjectWithSite> first = NewHelper();
    first->SetSite(browser_.get());
    // Without the process listed, setting a site makes no call to the session at all.
    EXPECT_TRUE(session_->log.empty());
    ListThisProcess();
    ComPtr<IObjectWithSite> second = NewHelper();
    second->SetSite(browser_.get());
    EXPECT_EQ(session_->registered(), 4u);
    first->SetSite(nullptr);
    EXPECT_EQ(session_->registered(), 4u) << "the first never joined, so its leaving changes nothing";
    second->SetSite(nullptr);
    EXPECT_EQ(session_->registered(), 0u);
}

TEST_F(HelperSite, HelpersShareOneSetOfFiltersWhoeverLeavesLast)
{
    ListThisProcess();
    ComPtr<IObjectWithSite> a = NewHelper(), b = NewHelper();
    a->SetSite(browser_.get());
    a->SetSite(browser_.get());  // a second site does not count twice
    b->SetSite(browser_.get());
    EXPECT_EQ(session_->registered(), 4u);
    // members() counts helpers that hold a site: a and b give 2 although a set its site twice.
    EXPECT_EQ(FilterRegistration::Process().members(), 2u);
    a->SetSite(nullptr);
    EXPECT_EQ(session_->registered(), 4u);
    b->SetSite(nullptr);
    EXPECT_EQ(session_->registered(), 0u) << "the last to leave removes what the first registered";
    ComPtr<IObjectWithSite> c = NewHelper();
    c->SetSite(browser_.get());
    EXPECT_EQ(session_->registered(), 4u);
    c.reset();  // let go without its site taken away
    // Releasing the last member ends its membership and takes the filters away, as clearing its
    // site does.
    EXPECT_EQ(session_->registered(), 0u);
    EXPECT_EQ(FilterRegistration::Process().members(), 0u);
}

TEST_F(HelperSite, ARefusedTypeDoesNotStopTheOthersAndNoSessionMeansNoFilters)
{
    ListThisProcess();
    session_->refusedType = "text/css";
    ComPtr<IObjectWithSite> helper = NewHelper();
    helper->SetSite(browser_.get());
    // All four types are still tried after text/css is refused.
    EXPECT_EQ(session_->log.size(), 4u);
    helper->SetSite(nullptr);
    // With no session installed, neither setting nor clearing the site reaches the old session, so
    // its log stays empty.
    internet_session::Install(nullptr);
    session_->log.clear();
    helper->SetSite(browser_.get());
    helper->SetSite(nullptr);
    EXPECT_TRUE(session_->log.empty());
}

TEST_F(HelperSite, HelpersOnManyThreadsRegisterOnceWhileAnyHasASite)
{
    ListThisProcess();
    ComPtr<IObjectWithSite> keeper = NewHelper();
    keeper->SetSite(browser_.get());
    std::vector<std::thread> threads;
    // Eight threads each make and drop 200 helpers while keeper holds a site; membership never
    // reaches zero, so keeper's four registrations are neither repeated nor undone.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 200; ++i) {
                ComPtr<IObjectWithSite> helper = NewHelper();
                helper->SetSite(browser_.get());
                helper->SetSite(nullptr);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(session_->log.size(), 4u) << "registered once, never taken away while the keeper stays";
    keeper->SetSite(nullptr);
    // Keeper is the last member, so its leaving removes all four.
    EXPECT_EQ(session_->registered(), 0u);
}

}  // namespace
