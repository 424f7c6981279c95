/*
 * Tests RunCommand::Run in this process: it loads a page from a file or over HTTP, runs its
 * scripts, performs the --do actions in order and prints what --dump asks for. RunPage captures
 * the exit code and both streams, and tables of ActionCase and FailureCase rows build argument
 * lists and look for text in the output. Some tests first create a TemporaryRegistry, register a
 * component library or start a TestHttpServer with routes, then run the page.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "TemporaryRegistry.h"
#include "TestHttpServer.h"
#include "host/cli/RunCommand.h"
#include "host/components/ComponentLibrary.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/ErrorInfo.h"

namespace {

// The trailing slash lets page names be appended directly.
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
    const Outcome outcome = RunPage({kPages + "interactive.html", "--dump", "text"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.out.find("loaded"), std::string::npos) << outcome.out;
    // Script source is not page text, so the text dump must leave it out.
    EXPECT_EQ(outcome.out.find("var clicks"), std::string::npos) << "script text is not page text";
}

struct ActionCase {
    std::vector<std::string> actions;
    std::string expected;  // in the dumped DOM
};

TEST(RunCommand, PerformsActionsAsAUserWould)
{
    // Each row loads the page afresh, so clicks start at 0: two clicks, by id and by tag, give
    // "clicks: 2". Keys are reported by code, Enter as 13 and Escape as 27; two waits of 50 ms let
    // the page's timer run where one of 99 does not.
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
        // Each action follows its own --do, in the order listed.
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
    // Both registries exist during the run; only given's file is passed by --registry, and --dump
    // registry must print the value written into it.
    TemporaryRegistry original;
    TemporaryRegistry given;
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
    // The example library is opened and registers itself before the page runs, so the page can
    // load its component through the registry; error_info::Take supplies the message if either
    // step fails.
    ASSERT_EQ(ComponentLibrary::Open(component_loader::LibraryPath("libvqexample.so"), &example), S_OK)
        << error_info::Take();
    ASSERT_EQ(example->registerServer(), S_OK) << error_info::Take();
    const std::string page = std::string(VQ_EXAMPLES) + "/ticker.html";
    const Outcome outcome = RunPage({page, "--do", "wait 2500", "--dump", "text"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    // After 2500 ms the page shows two ticks and its reading from half a second in, taken at 0
    // ticks.
    EXPECT_NE(outcome.out.find("ticks: 2"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("half a second in, 0 ticks"), std::string::npos) << outcome.out;
    // A fresh run that waits 3000 ms and then resets the ticker.
    const Outcome reset = RunPage({page, "--do", "wait 3000", "--do", "click #reset", "--dump", "text"});
    EXPECT_NE(reset.out.find("reset at 0"), std::string::npos) << reset.out;
}

TEST(RunCommand, ARunawayScriptIsStoppedAndThePageGoesOn)
{
    // A 200 ms budget stops the runaway script; the run still exits with 0, the first script's
    // text stays, and the errors name the budget and thisFunctionDoesNotExist.
    const Outcome outcome = RunPage({kPages + "runaway.html", "--script-timeout", "200", "--dump", "text"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_NE(outcome.out.find("first script ran"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.errors.find("200 ms"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("thisFunctionDoesNotExist"), std::string::npos) << outcome.errors;
}

TEST(RunCommand, DialogsTakeTheAnswersGivenBeforeAndWindowsAreDumpedInOrder)
{
    const std::string page = kPages + "dialogs.html";
    // Answers are given before the click that opens the dialog: ok with text answers a prompt, ok
    // alone leaves the prompt's answer as "nobody", and no cancels it.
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
    const Outcome outcome = RunPage({kPages + "dialogs.html", "--do", "click #ask", "--dump", "dom"});
    // An unanswered dialog ends the run with 1 and nothing is dumped.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find("nobody answered \"confirm: Sure?\""), std::string::npos) << outcome.errors;
    EXPECT_TRUE(outcome.out.empty());
}

TEST(RunCommand, LoadsPagesAndTheirScriptsOverHttpAndKeepsThemFromLocalFiles)
{
    TestHttpServer server;
    server.route("/page.html", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.headers = {{"Content-Type", "text/html"}};
        // The page loads one script relative to its own URL and one from a local file; only the
        // first must run.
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
    // "ccess denied" matches whether the first letter is upper or lower case.
    EXPECT_NE(outcome.errors.find("ccess denied"), std::string::npos) << outcome.errors;

    // A page the server does not have fails like a missing file: exit code 2 and "cannot read".
    const Outcome missing = RunPage({server.url("/absent.html")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos) << missing.errors;
}

struct FailureCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
};

TEST(RunCommand, ReportsWhatCannotBeDone)
{
    const std::string page = kPages + "interactive.html";
    // Argument errors exit with 2; actions that fail on the loaded page exit with 1.
    const std::vector<FailureCase> cases{
        {{kPages + "missing.html"}, 2, "cannot read"},
        {{}, 2, "no page given"},
        {{page, "--dump", "pdf"}, 2, "--dump takes dom, text or registry"},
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
