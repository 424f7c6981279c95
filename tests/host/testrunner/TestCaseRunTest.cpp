/*
 * Runs short test-case scripts through the test runner against fixture pages and checks the
 * outcome that each step kind gives. For each StepCase, ScriptText wraps the steps into a whole
 * script, run writes it into a temporary folder and reads it with ReadTestScript, and a
 * TestCaseRun plays it on a fresh headless browser. The test then compares the verdict, the
 * failing step and the reason. SetUpTestSuite starts one echo server for the whole suite and
 * points the current network settings' substitutes at it, and TearDownTestSuite puts the saved
 * settings back, so every case in between shares that routing. A placeholder script is checked on
 * its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "host/cli/HeadlessBrowser.h"
#include "host/testrunner/EchoServer.h"
#include "host/testrunner/TestCaseRun.h"
#include "host/testrunner/TestScript.h"
#include "platform/net/NetworkSettings.h"
#include "tests/CaseNames.h"
#include "tests/TemporaryFolder.h"

namespace {

// Folder of the fixture pages, built from the VQ_TEST_DATA macro and handed to every TestCaseRun.
const std::string kForms = std::string(VQ_TEST_DATA) + "/testrunner/forms";
// The middle dot before a repeat item's number.
const std::string kItem = "\xC2\xB7";

// A script of the given steps, as the test-case grammar writes one.
std::string ScriptText(const std::string& steps)
{
    // The steps are pasted in raw, so they must be a well-formed XML fragment. The namespace on
    // test-case must be the grammar's own, or the reader refuses the script as "not of the
    // test-case grammar".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<test-case xmlns=\"http://www.w3c.org/MarkUp/Forms/XForms/Test/Runner\">\n" +
           steps + "\n</test-case>\n";
}

// One table row. The reason is matched as a substring of the outcome's reason, not as the whole
// text.
struct StepCase {
    std::string steps;
    // Which step fails (counted from 1); 0: the script passes.
    std::size_t failingStep;
    // What the reason of the failure says.
    std::string reason;
};

// googletest uses this to print the parameter in failure messages, so a failing row shows its
// steps.
void PrintTo(const StepCase& stepCase, std::ostream* out)
{
    *out << stepCase.steps;
}

// The echo server and the saved settings are static because they live for the whole suite, not for
// one case.
class StepKinds : public ::testing::TestWithParam<StepCase> {
protected:
    // The run's echo server stands in for the echo service, as in vqforms test.
    static void SetUpTestSuite()
    {
        // The suite owns this object and deletes it in TearDownTestSuite.
        echo_ = new EchoServer;
        std::string error;
        ASSERT_TRUE(echo_->start(error)) << error;
        // A copy of the settings as they were, taken before anything changes, so that teardown can
        // restore them exactly.
        saved_ = new NetworkSettings(NetworkSettings::Current());
        // Only substitutes changes; every other setting carries over from the copy.
        NetworkSettings settings = *saved_;
        settings.substitutes = echo_->standIns();
        NetworkSettings::SetCurrent(settings);
    }
    static void TearDownTestSuite()
    {
        // The settings are restored before the server is deleted, so no routing is left pointing
        // at a server that has stopped.
        NetworkSettings::SetCurrent(*saved_);
        delete saved_;
        delete echo_;
    }

    // Each call makes its own folder and headless browser, so cases share no page, message or
    // exception. Only the suite's network routing is shared.
    TestOutcome run(const std::string& steps)
    {
        TemporaryFolder folder("vqsteps");
        const std::string file = folder.write("case.xml", ScriptText(steps));
        std::string error;
        const std::optional<TestScript> script = ReadTestScript(file, error);
        // This is EXPECT, not ASSERT, because the function returns a value. A script that does not
        // parse marks the test failed and also comes back as a Failure carrying the reader's
        // error.
        EXPECT_TRUE(script) << error;
        if (!script) return TestOutcome::Failure(error);
        // The empty callback drops the browser's transcript lines.
        HeadlessBrowser headless("vqforms test", "", [](const std::string&) {});
        // Recording starts before the run, so anything reported on the errors channel during the
        // steps is kept.
        headless.browser().recordReportChannels({"errors"});
        TestCaseRun run(headless.browser(), headless.dialogs(), headless.loop(), kForms);
        TestOutcome outcome = run.run(*script);
        // All windows are closed while headless, and with it the loop and dialogs, still exists;
        // it is destroyed at the end of this scope.
        headless.browser().closeAll();
        return outcome;
    }

    static EchoServer* echo_;
    static NetworkSettings* saved_;
};

// These stay null until SetUpTestSuite runs.
EchoServer* StepKinds::echo_ = nullptr;
NetworkSettings* StepKinds::saved_ = nullptr;

// Each of these is step 1 of any script it begins, so a failure in the step after it is reported
// as step 2.
const std::string kOpenControls = "<open href=\"controls.html\"/>\n";
const std::string kOpenMessages = "<open href=\"messages.html\"/>\n";
const std::string kOpenException = "<open href=\"exception.html\"/>\n";

// Each step kind passes on a page that meets it and fails, at that step and
// saying why, on one that does not.
const StepCase kStepCases[] = {
    {kOpenControls + "<assert-title title=\"Runner fixture\"/>", 0, ""},
    {kOpenControls + "<assert-title title=\"Another page\"/>", 2, "the title is \"Runner fixture\""},
    {"<open href=\"no-such-page.html\"/>", 1, "cannot load"},
    {"<assert-title title=\"Runner fixture\"/>", 1, "no page is open"},

    {kOpenControls + "<assert-control-value locator=\"xf-output-1\" value=\"Wendy\"/>", 0, ""},
    {kOpenControls + "<assert-control-value locator=\"xf-output-1\" value=\"Bob\"/>", 2,
     "xf-output-1 shows \"Wendy\", not \"Bob\""},
    {kOpenControls + "<assert-control-value locator=\"xf-output-3\" value=\"0.5\" trim=\"true\"/>", 0, ""},
    {kOpenControls + "<assert-control-value locator=\"xf-output-3\" value=\"0.5\"/>", 2, "shows \" 0.5 \""},
    {kOpenControls + "<assert-control-value locator=\"xf-output-5\" value=\"\"/>", 2, "shows no value"},
    {kOpenControls + "<assert-control-value-contains locator=\"xf-output-1\" value=\"end\"/>", 0, ""},
    {kOpenControls + "<assert-control-value-contains locator=\"xf-output-1\" value=\"xyz\"/>", 2,
     "does not contain \"xyz\""},
    {kOpenControls + "<assert-control-value-in-range locator=\"xf-output-3\" start=\"0\" end=\"1\"/>", 0, ""},
    {kOpenControls + "<assert-control-value-in-range locator=\"xf-output-3\" start=\"1\" end=\"2\"/>", 2,
     "not a number from 1 to 2"},

    // A control's value is its own, not that of an output in its label;
    // that output is numbered after it.
    {kOpenControls + "<assert-control-value locator=\"xf-input-1\" value=\"Ann\"/>"
                     "<assert-control-value locator=\"xf-output-2\" value=\"label\"/>",
     0, ""},
    // Repeat items: each holds a copy of the same controls; the number after
    // the repeat goes on from one item's.
    {kOpenControls + "<assert-control-value locator=\"xf-output-6" + kItem + "2\" value=\"two\"/>" +
         "<assert-control-value locator=\"xf-output-6" + kItem + "1\" value=\"one\"/>" +
         "<assert-control-value locator=\"xf-output-6\" value=\"one\"/>" +
         "<assert-control-value locator=\"xf-output-7\" value=\"after\"/>",
     0, ""},
    {kOpenControls + "<assert-control-value locator=\"xf-output-6" + kItem + "3\" value=\"three\"/>", 2,
     "(the page has xf-output-6" + kItem + "1, xf-output-6" + kItem + "2)"},
    {kOpenControls + "<assert-control-present type=\"output\" locator=\"xf-output-8\"/>", 2,
     "in a repeat that shows no items"},
    {kOpenControls + "<assert-control-present type=\"output\" locator=\"xf-output-99\"/>", 2,
     "there is no xf-output-99 (the page has 8 output controls)"},
    {kOpenControls + "<assert-control-readonly locator=\"xf-intput-1\"/>", 2,
     "\"intput\" is no kind of control"},
    {kOpenControls + "<click locator=\"nowhere\"/>", 2, "no element has the id \"nowhere\""},

    {kOpenControls + "<assert-control-present type=\"output\" locator=\"xf-output-1\"/>", 0, ""},
    {kOpenControls + "<assert-control-present type=\"output\" locator=\"xf-output-4\"/>", 2,
     "xf-output-4 is not shown"},
    {kOpenControls + "<assert-control-not-present type=\"output\" locator=\"xf-output-4\"/>"
                     "<assert-control-not-present type=\"trigger\" locator=\"xf-trigger-1\"/>"
                     "<assert-control-not-present type=\"input\" locator=\"xf-input-9\"/>",
     0, ""},
    {kOpenControls + "<assert-control-not-present type=\"output\" locator=\"xf-output-1\"/>", 2,
     "xf-output-1 is shown"},

    {kOpenControls + "<assert-control-readonly locator=\"xf-output-1\"/><assert-control-valid "
                     "locator=\"xf-output-1\"/><assert-control-invalid locator=\"xf-input-1\"/>"
                     "<assert-control-readwrite locator=\"xf-input-1\"/><assert-control-required "
                     "locator=\"xf-input-1\"/>",
     0, ""},
    {kOpenControls + "<assert-control-readonly locator=\"xf-input-1\"/>", 2,
     "xf-input-1 lacks the class vq-readonly"},
    {kOpenControls + "<assert-control-invalid locator=\"xf-output-1\"/>", 2, "lacks the class vq-invalid"},
    {kOpenControls + "<assert-control-optional locator=\"xf-input-1\"/>", 2, "lacks the class vq-optional"},

    {kOpenControls + "<assert-selection-options locator=\"xf-select1-1\" options=\"Honda,Acura\"/>", 0, ""},
    {kOpenControls + "<assert-selection-options locator=\"xf-select1-1\" options=\"Honda\"/>", 2,
     "offers \"Honda,Acura\""},
    {kOpenControls + "<assert-selection-options locator=\"xf-output-1\" options=\"Honda\"/>", 2,
     "shows no list of options"},
    {kOpenControls + "<select-option locator=\"xf-select1-1\" option=\"Honda\"/>"
                     "<assert-message message=\"chose h\"/><assert-control-value locator=\"xf-select1-1\" "
                     "value=\"h\"/>",
     0, ""},
    {kOpenControls + "<select-option locator=\"xf-select1-1\" option=\"BMW\"/>", 2,
     "offers no option \"BMW\""},

    {kOpenControls +
         "<type-input locator=\"xf-input-1\" value=\"Bea\"/><assert-message message=\"typed Bea\"/>"
         "<assert-control-value locator=\"xf-input-1\" value=\"Bea\"/>",
     0, ""},
    {kOpenControls + "<type-textarea locator=\"xf-textarea-1\" value=\"two words\"/>"
                     "<assert-control-value locator=\"xf-textarea-1\" value=\"two words\"/>",
     0, ""},
    {kOpenControls + "<type-secret locator=\"xf-secret-1\" value=\"s3cret\"/>"
                     "<assert-control-value locator=\"xf-secret-1\" value=\"s3cret\"/>",
     0, ""},
    {kOpenControls + "<type-input locator=\"xf-output-1\" value=\"x\"/>", 2, "has no field to type in"},

    {kOpenControls + "<click locator=\"xf-trigger-2\"/><assert-message message=\"clicked\"/>", 0, ""},
    {kOpenControls + "<click locator=\"go\"/><assert-message message=\"clicked\"/><assert-no-messages/>", 0,
     ""},
    {kOpenControls + "<click locator=\"xf-trigger-1\"/>", 2, "xf-trigger-1 is not shown"},

    {kOpenControls + "<assert-message message=\"clicked\"/>", 2, "no message was shown"},
    {kOpenMessages + "<assert-messages><message>first</message><message>second message</message>"
                     "</assert-messages><assert-no-messages/>",
     0, ""},
    {kOpenMessages + "<assert-messages><message>second message</message></assert-messages>", 2,
     "message 1 \"second message\": the next message shown is \"first\""},
    {kOpenMessages + "<assert-no-messages/>", 2, "the message \"first\" was shown"},
    {kOpenMessages + "<assert-message message=\"first\"/>" + kOpenControls + "<assert-no-messages/>", 0, ""},

    {kOpenException + "<assert-exception type=\"xforms-link-exception\"/>", 0, ""},
    {kOpenException + "<assert-exception type=\"xforms-compute-exception\"/>", 2,
     "no xforms-compute-exception was raised (only xforms-link-exception)"},
    {kOpenControls + "<assert-exception type=\"xforms-link-exception\"/>", 2,
     "no xforms-link-exception was raised"},
    {kOpenMessages + "<assert-message-or-exception message=\"first\" exception=\"xforms-link-exception\"/>",
     0, ""},
    {kOpenException + "<assert-message-or-exception message=\"first\" exception=\"xforms-link-exception\"/>",
     0, ""},
    {kOpenControls + "<assert-message-or-exception message=\"first\" exception=\"xforms-link-exception\"/>",
     2, "no message was shown, and no xforms-link-exception was raised"},

    {kOpenControls + "<assert-text-present text=\"Plain text on the page\"/>"
                     "<assert-text-not-present text=\"hidden text\"/>",
     0, ""},
    {kOpenControls + "<assert-text-present text=\"nothing like this\"/>", 2,
     "the page does not show \"nothing like this\""},
    {kOpenControls + "<assert-text-not-present text=\"Plain text\"/>", 2, "the page shows \"Plain text\""},

    // A page that navigates to the echo service gets the run's own echo
    // server's answer.
    {kOpenControls + "<click locator=\"echo\"/><wait-for-page-to-load/>"
                     "<assert-title title=\"Results from echo.sh\"/>"
                     "<assert-text-present text=\"REQUEST_METHOD=GET\"/>"
                     "<assert-text-present text=\"QUERY_STRING=color=blue\"/>",
     0, ""},
    {kOpenControls + "<click locator=\"go\"/><wait-for-page-to-load/>", 3, "no new page was loaded"},
};

// With kOpenControls, a click and a wait, the wait is step 3. That is the failingStep the last row
// expects when clicking "go" loads no new page.
TEST_P(StepKinds, PassOnAPageThatMeetsThemAndFailWithTheirReasonOnOneThatDoesNot)
{
    const StepCase& stepCase = GetParam();
    const TestOutcome outcome = run(stepCase.steps);
    // A failingStep of 0 means the script must pass. An unexpected failure prints its step number,
    // the step's text and the reason.
    if (stepCase.failingStep == 0) {
        EXPECT_EQ(outcome.verdict, TestOutcome::Verdict::Passed)
            << "step " << outcome.step << " " << outcome.stepText << ": " << outcome.reason;
        return;
    }
    EXPECT_EQ(outcome.verdict, TestOutcome::Verdict::Failed);
    EXPECT_EQ(outcome.step, stepCase.failingStep) << outcome.reason;
    // Only part of the reason is checked. For example, "cannot load" must appear somewhere in the
    // reason for a missing page.
    EXPECT_NE(outcome.reason.find(stepCase.reason), std::string::npos) << outcome.reason;
}

// Cases are named from their index and the first 60 characters of their steps. The index keeps
// apart the many rows that begin with the same open step.
INSTANTIATE_TEST_SUITE_P(Runner, StepKinds, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return CaseName(info.index, info.param.steps.substr(0, 60));
                         });

// A placeholder script is not runnable, whatever else it holds: nothing of
// it runs.
TEST_F(StepKinds, APlaceholderIsNotRunnable)
{
    // The open step alone would fail at step 1 on a missing page. The NotRunnable verdict shows
    // that the fail step is found before anything runs.
    const TestOutcome outcome =
        run("<open href=\"no-such-page.html\"/><fail msg=\"Test not implemented yet!\"/>");
    EXPECT_EQ(outcome.verdict, TestOutcome::Verdict::NotRunnable);
    // The reason is exactly the fail step's msg attribute, with nothing added.
    EXPECT_EQ(outcome.reason, "Test not implemented yet!");
}

}  // namespace
