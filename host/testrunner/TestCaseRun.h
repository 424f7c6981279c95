#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "host/testrunner/ControlView.h"
#include "host/testrunner/TestOutcome.h"
#include "host/testrunner/TestScript.h"
#include "platform/com/ComPtr.h"

class Browser;
class BrowserWindow;
class CHTMLWindow;
class DomElement;
class EventLoop;
class HeadlessDialogs;
class HtmlPage;

// Runs one test script's steps, in order, against a headless browser until
// one fails. `open` shows a form of the forms folder in a fresh window;
// clicks and typing are done as a user would (UserInput); after each the
// page settles and the page's clock moves on by settleMilliseconds, so the
// timers the step set off have run. Messages are the alerts and message
// boxes the user was shown, taken in order by the message asserts;
// exceptions are the exception events the engine reported on the page's
// "errors" channel.
class TestCaseRun {
public:
    static constexpr std::int64_t settleMilliseconds = 3000;

    // The dialogs and browser must outlive the run; the browser must record
    // the "errors" channel.
    TestCaseRun(Browser& browser, HeadlessDialogs& dialogs, EventLoop& loop, std::string formsFolder);
    ~TestCaseRun();
    TestCaseRun(const TestCaseRun&) = delete;
    TestCaseRun& operator=(const TestCaseRun&) = delete;

    TestOutcome run(const TestScript& script);

private:
    // "" when the step passed; why it failed otherwise.
    std::string perform(const TestStep& step);
    std::string open(const std::string& href);
    std::string assertTitle(const std::string& title);
    std::string assertPresence(const TestStep& step, bool present);
    std::string assertState(const TestStep& step);
    std::string assertValue(const TestStep& step);
    std::string assertOptions(const TestStep& step);
    std::string assertMessage(const std::string& message);
    std::string assertMessages(const TestStep& step);
    std::string assertNoMessages();
    std::string assertException(const std::string& type);
    std::string assertMessageOrException(const TestStep& step);
    std::string assertText(const std::string& text, bool present);
    std::string click(const TestStep& step);
    std::string type(const TestStep& step);
    std::string selectOption(const TestStep& step);
    std::string waitForPageToLoad();

    // The page the script works on; null (with `why`) when none is open.
    HtmlPage* page(std::string& why) const;
    // The control the step's locator names on the open page, shown or not;
    // nothing (with `why`) when no page is open or it has no such control.
    std::optional<ControlView> locate(const TestStep& step, std::string& why) const;
    void settle();

    Browser& browser_;
    HeadlessDialogs& dialogs_;
    EventLoop& loop_;
    std::string formsFolder_;
    BrowserWindow* window_ = nullptr;
    // The window object of the page shown when the script last opened or
    // waited for one (held, so that a new page's cannot take its place).
    ComPtr<CHTMLWindow> pageWaitedFor_;
    std::deque<std::string> messages_;
};
