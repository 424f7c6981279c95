/*
 * Runs the run command in-process on test pages and checks the page state, text or registry it
 * dumps, together with its exit code and error text. RunPage captures both streams. Options such
 * as --do queue user actions, waits and dialog answers that run in the order given after the page
 * loads. Pages come from local files, from a test HTTP server or from text served by ServeText.
 * Many tests check limits: script and load time, number and nesting of windows, page text size,
 * local file kinds and sizes, pending timers, and refusal of local files to network pages. A
 * failed action exits with 1 and a bad argument or unreadable page with 2.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "host/cli/RunCommand.h"
#include "host/components/ComponentLibrary.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/NetworkSettings.h"
#include "tests/platform/net/TestHttpServer.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

const std::string kPages = std::string(VQ_TEST_DATA) + "/pages/";

struct Outcome {
    int exitCode;
    std::string out;
    std::string errors;
};

Outcome RunPage(std::vector<std::string> arguments)
{
    std::ostringstream out, errors;
    const int exitCode = RunCommand::Run(arguments, out, errors);
    return {exitCode, out.str(), errors.str()};
}

TEST(RunCommand, LoadsThePageRunsItsScriptsAndLoadHandlerAndPrintsItsText)
{
    // The text dump must include what the load handler wrote ("loaded") and must leave out the
    // source of the page's scripts.
    const Outcome outcome = RunPage({kPages + "interactive.html", "--dump", "text"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.out.find("loaded"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("var clicks"), std::string::npos) << "script text is not page text";
}

struct ActionCase {
    std::vector<std::string> actions;
    std::string expected;  // in the dumped DOM
};

TEST(RunCommand, PerformsActionsAsAUserWould)
{
    // Actions run in order within one run: two clicks give a count of 2, and typed text may hold
    // spaces and non-ASCII letters. Key actions report codes 13 and 27 for Enter and Escape. wait
    // 99 leaves a timer pending, while two waits of 50 let it run, so waits add up on the page
    // clock.
    const std::vector<ActionCase> cases{
        {{"click #b", "click button"}, R"(<p id="counter">clicks: 2</p>)"},
        {{"click .primary"}, R"(<p id="counter">clicks: 1</p>)"},
        {{"click #cancel"}, R"(class="tried")"},
        {{"type #name Ann Lee"}, R"(<p id="echo">hello Ann Lee</p>)"},
        {{"type #name Zoë"}, R"(value="Zoë")"},
        {{"key #keys Enter"}, R"(<p id="echo">key 13</p>)"},
        {{"focus #keys", "key #keys Escape"}, R"(<p id="echo">key 27</p>)"},
        {{"wait 99"}, R"(<p id="status">loaded</p>)"},
        {{"wait 50", "wait 50"}, R"(<p id="status">timer ran</p>)"},
    };
    for (const ActionCase& test : cases) {
        std::vector<std::string> arguments{kPages + "interactive.html", "--dump", "dom"};
        for (const std::string& action : test.actions) {
            arguments.push_back("--do");
            arguments.push_back(action);
        }
        const Outcome outcome = RunPage(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << test.actions.front() << ": " << outcome.errors;
        EXPECT_NE(outcome.out.find(test.expected), std::string::npos) << test.actions.front() << "\n"
                                                                      << outcome.out;
    }
}

TEST(RunCommand, UsesTheRegistryItIsGivenAndCanPrintIt)
{
    TemporaryRegistry original;
    TemporaryRegistry given;
    // The registry file uses a text form of keys and typed values, and --registry makes the run
    // read and dump that file.
    given.write("[HKEY_LOCAL_MACHINE\\Software\\Example]\n\"Answer\" = REG_DWORD 42\n");
    const Outcome outcome =
        RunPage({kPages + "other.html", "--registry", given.file(), "--dump", "registry"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.out.find("\"Answer\" = REG_DWORD 42"), std::string::npos) << outcome.out;
}

TEST(RunCommand, TheExamplePageLoadsItsComponentThroughTheRegistryAndTicks)
{
    TemporaryRegistry registry;
    std::unique_ptr<ComponentLibrary> example;
    // error_info::Take() supplies the failure text when opening or registering the component
    // library does not return S_OK.
    ASSERT_EQ(ComponentLibrary::Open(component_loader::LibraryPath("libvqexample.so"), &example), S_OK)
        << error_info::Take();
    ASSERT_EQ(example->registerServer(), S_OK) << error_info::Take();
    const std::string page = std::string(VQ_EXAMPLES) + "/ticker.html";
    // wait 2500 advances the page clock, so the component's ticks can be counted without real
    // delay. The second run waits 3000 and then clicks the reset button.
    const Outcome outcome = RunPage({page, "--do", "wait 2500", "--dump", "text"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.out.find("ticks: 2"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("half a second in, 0 ticks"), std::string::npos) << outcome.out;
    const Outcome reset = RunPage({page, "--do", "wait 3000", "--do", "click #reset", "--dump", "text"});
    EXPECT_NE(reset.out.find("reset at 0"), std::string::npos) << reset.out;
}

TEST(RunCommand, ARunawayScriptIsStoppedAndThePageGoesOn)
{
    // With a 200 ms script limit, the runaway script is stopped and reported with its limit. The
    // first script's text remains, and a later script's error about an undefined function shows
    // that the run went on.
    const Outcome outcome = RunPage({kPages + "runaway.html", "--script-timeout", "200", "--dump", "text"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_NE(outcome.out.find("first script ran"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.errors.find("200 ms"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("thisFunctionDoesNotExist"), std::string::npos) << outcome.errors;
}

TEST(RunCommand, DialogsTakeTheAnswersGivenBeforeAndWindowsAreDumpedInOrder)
{
    const std::string page = kPages + "dialogs.html";
    // An "answer" action is queued before the click that opens the dialog and answers it. With
    // "ok", any words after it become the prompt's text. The dialog and window cases check that
    // each extra window is dumped with its own numbered heading.
    const std::vector<ActionCase> cases{
        {{"answer ok", "click #ask"}, R"(<p id="echo">yes</p>)"},
        {{"answer cancel", "click #ask"}, R"(<p id="echo">no</p>)"},
        {{"answer ok Ann Lee", "click #name"}, R"(<p id="echo">name Ann Lee</p>)"},
        {{"answer ok", "click #name"}, R"(<p id="echo">name nobody</p>)"},
        {{"answer no", "click #name"}, R"(<p id="echo">cancelled</p>)"},
        {{"click #dialog"}, R"(<p id="seen">query key42 from opener</p>)"},
        {{"click #dialog"}, "== dialog 2: "},
        {{"click #open"}, "== window 2: "},
        {{"click #go"}, "<p>the other page</p>"},
        {{"click #close"}, "(closed)"},
    };
    for (const ActionCase& test : cases) {
        std::vector<std::string> arguments{page, "--dump", "dom"};
        for (const std::string& action : test.actions) {
            arguments.push_back("--do");
            arguments.push_back(action);
        }
        const Outcome outcome = RunPage(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << test.actions.back() << ": " << outcome.errors;
        EXPECT_NE(outcome.out.find(test.expected), std::string::npos) << test.actions.back() << "\n"
                                                                      << outcome.out;
    }
}

TEST(RunCommand, AQuestionNobodyAnsweredEndsTheRunWithItsText)
{
    // A dialog with no queued answer ends the run with exit code 1. The error quotes the dialog's
    // kind and text, and nothing is dumped.
    const Outcome outcome = RunPage({kPages + "dialogs.html", "--do", "click #ask", "--dump", "dom"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find("nobody answered \"confirm: Sure?\""), std::string::npos) << outcome.errors;
    EXPECT_TRUE(outcome.out.empty());
}

TEST(RunCommand, LoadsPagesAndTheirScriptsOverHttpAndKeepsThemFromLocalFiles)
{
    TestHttpServer server;
    // The page loads one script by a relative path, which resolves against the page's http URL,
    // and one from a file URL, which must be refused.
    server.route("/page.html", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.headers = {{"Content-Type", "text/html"}};
        reply.body =
            R"(<p id="echo">not run</p><script src="lib.js"></script><script src="file:///etc/hostname"></script>)";
        return reply;
    });
    server.route("/lib.js", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.body = "echo.innerText = 'script came over http';";
        return reply;
    });
    const Outcome outcome = RunPage({server.url("/page.html"), "--dump", "dom"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.out.find("script came over http"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.errors.find("/etc/hostname"), std::string::npos) << outcome.errors;
    // The search omits the first letter so that it matches "Access denied" whatever the case of
    // that letter.
    EXPECT_NE(outcome.errors.find("ccess denied"), std::string::npos) << outcome.errors;

    // An http page that cannot be fetched counts as an unreadable page and exits with 2.
    const Outcome missing = RunPage({server.url("/absent.html")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos) << missing.errors;
}

// Pages the test server serves from their text.
void ServeText(TestHttpServer& server, const std::string& path, std::string body,
               const std::string& type = "text/html")
{
    // body is moved into the lambda and type is copied, because the route outlives this call and
    // must not refer to its parameters.
    server.route(path, [body = std::move(body), type](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.headers = {{"Content-Type", type}};
        reply.body = body;
        return reply;
    });
}

// A page from the network tries to reach a local file through a window, a
// dialog or a navigation, read it and send it back out; each way is refused
// before anything of the file is read or its script runs.
TEST(RunCommand, APageFromTheNetworkCannotOpenOrNavigateToLocalFiles)
{
    const std::string secret = "file://" + kPages + "secret.html";
    // Each expression reaches the local page a different way: a new window, a named window, a
    // dialog, navigating a new window or dialog, navigating the page's own window, or setting
    // document.URL. Each one returns the window whose text sendOut would try to read.
    const std::vector<std::string> reaches{
        "window.open(target)",
        "window.open(target, 'named')",
        "showModelessDialog(target)",
        "(function () { var w = window.open('about:blank'); w.navigate(target); return w; })()",
        "(function () { var w = showModelessDialog('about:blank'); w.navigate(target); return w; })()",
        "(function () { window.navigate(target); return window; })()",
        "(function () { document.URL = target; return window; })()",
    };
    for (const std::string& reach : reaches) {
        // A new server for each way keeps the requests of one case out of the checks of the next.
        TestHttpServer server;
        ServeText(server, "/page.html",
                  "<p id=\"echo\">start</p><script>\n"
                  "var target = '" +
                      secret +
                      "', w = null;\n"
                      "function sendOut() { window.open('/exfil?d=' + escape(w.document.body.innerText)); }\n"
                      "try { w = " +
                      reach +
                      "; sendOut(); } catch (e) { echo.innerText = 'refused: ' + e.message; }\n"
                      "setTimeout(function () { sendOut(); }, 100);\n"
                      "</script>");
        // The timer sends again at 100 ms, inside the 200 ms wait, so a navigation that completes
        // only after the page loads is also covered.
        const Outcome outcome = RunPage({server.url("/page.html"), "--do", "wait 200", "--dump", "dom"});
        EXPECT_EQ(outcome.exitCode, 0) << reach << ": " << outcome.errors;
        EXPECT_NE((outcome.out + outcome.errors).find("ccess denied"), std::string::npos)
            << reach << ": " << outcome.out << outcome.errors;
        EXPECT_EQ(outcome.out.find("TOPSECRET"), std::string::npos) << reach << ": " << outcome.out;
        EXPECT_EQ(outcome.errors.find("local page's script ran"), std::string::npos) << reach;
        // The marker text must also be absent from every request the server received, so it cannot
        // have left through a URL.
        for (const TestHttpRequest& request : server.received())
            EXPECT_EQ(request.target.find("TOPSECRET"), std::string::npos) << reach << ": " << request.target;
    }
}

// A page that opens itself (or many windows) is stopped with a clear
// message, and the run ends normally with the windows opened so far.
TEST(RunCommand, WindowsPagesOpenAreBoundedInNumberAndNesting)
{
    struct OpenerCase {
        std::string page;
        std::string message;
        std::string lastWindow;
        std::string notOpened;
    };
    // Window numbering starts with the page at 1. Eight levels of nesting end at window 9, and 64
    // opened windows end at window 65. The next number must never appear, while the run still
    // exits with 0.
    const std::vector<OpenerCase> cases{
        {"opens-itself.html", "nest at most 8 deep", "== window 9: ", "== window 10: "},
        {"dialog-of-itself.html", "nest at most 8 deep", "== dialog 9: ", "== dialog 10: "},
        {"opens-many.html", "at most 64 windows", "== window 65: ", "== window 66: "},
    };
    for (const OpenerCase& test : cases) {
        const Outcome outcome = RunPage({kPages + test.page, "--dump", "text"});
        EXPECT_EQ(outcome.exitCode, 0) << test.page << ": " << outcome.errors;
        EXPECT_NE(outcome.errors.find(test.message), std::string::npos)
            << test.page << ": " << outcome.errors;
        EXPECT_NE(outcome.out.find(test.lastWindow), std::string::npos) << test.page << ": " << outcome.out;
        EXPECT_EQ(outcome.out.find(test.notOpened), std::string::npos) << test.page;
    }
}

// What a page's script asks of its window while the page loads (closing it,
// sending it elsewhere) happens once the page has loaded, and a page that
// keeps sending its window on is stopped.
TEST(RunCommand, APageClosingOrNavigatingWhileItLoadsIsLeftWhole)
{
    // Each case reuses ActionCase with the page's file name as its only action.
    const std::vector<ActionCase> cases{
        {{"closes-itself.html"}, "== window 1: (closed) =="},
        {{"navigates-while-loading.html"}, "the other page"},
        {{"navigates-to-itself.html"}, "goes to itself"},
    };
    for (const ActionCase& test : cases) {
        const Outcome outcome = RunPage({kPages + test.actions[0], "--dump", "text"});
        EXPECT_EQ(outcome.exitCode, 0) << test.actions[0] << ": " << outcome.errors;
        EXPECT_NE(outcome.out.find(test.expected), std::string::npos) << test.actions[0] << "\n"
                                                                      << outcome.out;
    }
    // A page that keeps navigating to itself is stopped once it does so more than 20 times in a
    // row.
    const Outcome looping = RunPage({kPages + "navigates-to-itself.html"});
    EXPECT_NE(looping.errors.find("more than 20 times in a row"), std::string::npos) << looping.errors;
}

// A page that writes more text than it may hold is stopped with an error in
// its script; the run goes on, and text taken out gives its room back.
TEST(RunCommand, APageCannotHoldMoreTextThanItsLimit)
{
    // Copying 256 MB may take a slow machine longer than a script's usual time.
    const Outcome outcome =
        RunPage({kPages + "fills-its-text.html", "--dump", "text", "--script-timeout", "600000"});
    // Error and output text are cut to 2000 characters in failure messages, because this page
    // writes very large text.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.substr(0, 2000);
    EXPECT_NE(
        outcome.errors.find("innerText: the page's text and attributes would pass their limit of 256 MB"),
        std::string::npos)
        << outcome.errors.substr(0, 2000);
    EXPECT_EQ(outcome.out.find("the loop ran to its end"), std::string::npos)
        << "the error did not stop the script";
    // 256 MB hold fifteen texts of 16 MB beside the page's own few bytes, not sixteen.
    EXPECT_NE(outcome.out.find("filled 15; room again: true"), std::string::npos)
        << outcome.out.substr(0, 2000);
}

// Local reads are of regular files only and no larger than a download may be.
TEST(RunCommand, LocalReadsAreOfRegularFilesOfBoundedSize)
{
    // A device and a directory are both refused as pages with exit code 2.
    for (const std::string& path : {std::string("/dev/zero"), std::string("/tmp")}) {
        const Outcome outcome = RunPage({path, "--dump", "text"});
        EXPECT_EQ(outcome.exitCode, 2) << path;
        EXPECT_NE(outcome.errors.find("not a regular file"), std::string::npos)
            << path << ": " << outcome.errors;
    }
    // The same refusal inside a script is reported as an error, and the page goes on.
    const Outcome script = RunPage({kPages + "reads-dev-zero.html", "--dump", "text"});
    EXPECT_EQ(script.exitCode, 0) << script.errors;
    EXPECT_NE(script.errors.find("/dev/zero': not a regular file"), std::string::npos) << script.errors;
    EXPECT_NE(script.out.find("the page went on"), std::string::npos) << script.out;

    const NetworkSettings original = NetworkSettings::Current();
    NetworkSettings small = original;
    // Lowering maxResponseBytes to 64 makes the interactive page too large to read.
    small.maxResponseBytes = 64;
    NetworkSettings::SetCurrent(small);
    const Outcome large = RunPage({kPages + "interactive.html", "--dump", "text"});
    // The settings are restored right after the run, before the checks, so that other tests in the
    // process see the original limit.
    NetworkSettings::SetCurrent(original);
    EXPECT_EQ(large.exitCode, 2);
    EXPECT_NE(large.errors.find("larger than 64 bytes"), std::string::npos) << large.errors;
}

// Timers that set themselves again with no delay (or a negative or
// not-a-number one) advance with the clock, and a page's pending timers are
// bounded.
TEST(RunCommand, TimerChainsAdvanceWithTheClockAndPendingTimersAreBounded)
{
    struct ChainCase {
        std::string script;
        std::string expected;
    };
    // A zero, negative or NaN delay, and a handler given as a string, must all give the same count
    // of 102 within a 100 ms wait. This shows the chain advances with the page clock instead of
    // looping without end. The last case doubles its timers on every run until the cap on pending
    // timers stops it.
    const std::vector<ChainCase> cases{
        {"function t() { n++; echo.innerText = 'ran ' + n; setTimeout(t, 0); } t();", "ran 102"},
        {"function t() { n++; echo.innerText = 'ran ' + n; setTimeout(t, -5); } t();", "ran 102"},
        {"function t() { n++; echo.innerText = 'ran ' + n; setTimeout(t, NaN); } t();", "ran 102"},
        {"function t() { n++; echo.innerText = 'ran ' + n; setTimeout('t()', 0); } t();", "ran 102"},
        {"function t() { n++; echo.innerText = 'ran ' + n; setTimeout(t, 0); setTimeout(t, 0); } t();",
         "timers waiting already"},
    };
    for (const ChainCase& test : cases) {
        TestHttpServer server;
        ServeText(server, "/chain.html",
                  "<p id=\"echo\"></p><script>var n = 0; " + test.script + "</script>");
        const Outcome outcome = RunPage({server.url("/chain.html"), "--do", "wait 100", "--dump", "text"});
        EXPECT_EQ(outcome.exitCode, 0) << test.script << ": " << outcome.errors;
        EXPECT_NE((outcome.out + outcome.errors).find(test.expected), std::string::npos)
            << test.script << "\n"
            << outcome.out << outcome.errors.substr(0, 400);
    }
}

// Before it reports, a run lets the dialogs the pages opened finish what
// they started: the page clock moves on from timer to timer while an open
// dialog has one waiting, up to ten seconds; a dialog that never stops
// does not hold the run, and a page without dialogs keeps its clock.
TEST(RunCommand, TheRunWaitsBoundedlyForTheTimersOfDialogs)
{
    struct DialogCase {
        std::string dialogScript;
        std::string openerScript;
        std::vector<std::string> expected;
        std::vector<std::string> absent;
    };
    // First case: the dialog's 2000 ms timer and the opener's 500 ms timer run before the report,
    // but the 60,000 ms timer is beyond the ten-second bound. Second case: tick runs once at load
    // and then every 1000 ms, so ten seconds reach tick 11 and never tick 12. Third case: with no
    // dialog, the page clock does not move without a --do wait, so the opener's timer never runs.
    const std::vector<DialogCase> cases{
        {"setTimeout(function () { echo.innerText = 'reported'; }, 2000);"
         "setTimeout(function () { echo.innerText = 'too late'; }, 60000);",
         "showModelessDialog('dialog.html'); setTimeout(function () { mine.innerText = 'opener ran'; }, "
         "500);",
         {"reported", "opener ran"},
         {"too late"}},
        {"var n = 0; function tick() { echo.innerText = 'tick ' + ++n; setTimeout(tick, 1000); } tick();",
         "showModelessDialog('dialog.html');",
         {"tick 11\n"},
         {"tick 12"}},
        {"", "setTimeout(function () { mine.innerText = 'opener ran'; }, 500);", {}, {"opener ran"}},
    };
    for (const DialogCase& test : cases) {
        TestHttpServer server;
        ServeText(server, "/dialog.html",
                  "<p id=\"echo\">waiting</p><script>" + test.dialogScript + "</script>");
        ServeText(server, "/opener.html",
                  "<p id=\"mine\">opener</p><script>" + test.openerScript + "</script>");
        const Outcome outcome = RunPage({server.url("/opener.html"), "--dump", "text"});
        EXPECT_EQ(outcome.exitCode, 0) << test.openerScript << ": " << outcome.errors;
        for (const std::string& text : test.expected)
            EXPECT_NE(outcome.out.find(text), std::string::npos) << test.dialogScript << "\n" << outcome.out;
        for (const std::string& text : test.absent)
            EXPECT_EQ(outcome.out.find(text), std::string::npos) << test.dialogScript << "\n" << outcome.out;
    }
}

// Resources that never answer share the page load's time budget: each is
// reported and skipped, and the page goes on.
TEST(RunCommand, StalledResourcesShareOneLoadBudgetAndAreSkipped)
{
    TestHttpServer server;
    const auto never = [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.delivery = TestHttpReply::Delivery::NeverAnswer;
        return reply;
    };
    server.route("/hung1.js", never);
    server.route("/hung2.js", never);
    server.route("/hung.css", never);
    ServeText(server, "/page.html",
              "<link rel=\"stylesheet\" href=\"hung.css\"><p id=\"echo\">waiting</p>"
              "<script src=\"hung1.js\"></script><script src=\"hung2.js\"></script>"
              "<script>echo.innerText = 'the page went on';</script>");
    // The three stalled resources share the 1000 ms load budget between them. Each is named in the
    // errors, and the inline script after them still runs.
    const Outcome outcome = RunPage({server.url("/page.html"), "--load-timeout", "1000", "--dump", "text"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.out.find("the page went on"), std::string::npos) << outcome.out;
    for (const std::string resource : {"hung.css", "hung1.js", "hung2.js"})
        EXPECT_NE(outcome.errors.find(resource), std::string::npos) << resource << ": " << outcome.errors;

    // A --load-timeout that is not a whole number of milliseconds is refused with exit code 2.
    const Outcome refused = RunPage({server.url("/page.html"), "--load-timeout", "soon"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.errors.find("--load-timeout needs a whole number of milliseconds"), std::string::npos)
        << refused.errors;
}

struct FailureCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
};

TEST(RunCommand, ReportsWhatCannotBeDone)
{
    const std::string page = kPages + "interactive.html";
    // Exit code 2 is for arguments the command cannot accept. Exit code 1 is for a --do action
    // that fails on the loaded page: no matching element, an unsupported selector, an unknown
    // action or key, or a bad answer.
    const std::vector<FailureCase> cases{
        {{kPages + "missing.html"}, 2, "cannot read"},
        {{}, 2, "no page given"},
        {{page, "--dump", "pdf"}, 2, "--dump takes dom, text, registry, events, errors or instance[=ID]"},
        {{page, "--dump", "events=all"}, 2, "--dump events takes no =VALUE"},
        {{page, "--script-timeout", "soon"}, 2, "milliseconds"},
        {{page, "--do", "click #nothing"}, 1, "no element matches #nothing"},
        {{page, "--do", "click a[href]"}, 1, "is not a selector"},
        {{page, "--do", "dance #b"}, 1, "unknown action"},
        {{page, "--do", "key #keys Hyper"}, 1, "unknown key"},
        {{page, "--do", "answer maybe"}, 1, "answer takes ok, yes, cancel or no"},
    };
    for (const FailureCase& test : cases) {
        const Outcome outcome = RunPage(test.arguments);
        EXPECT_EQ(outcome.exitCode, test.exitCode) << test.message;
        EXPECT_NE(outcome.errors.find(test.message), std::string::npos) << outcome.errors;
    }
}

}  // namespace
