/*
 * Drives the test command in this process through TestCommand::Run, with string streams catching
 * what it prints, and checks its table of results, its counts, its baselines, its time limit and
 * its exit codes. Scripts are small test-case documents built by Script and written into temporary
 * folders. The forms they open come from the folder given with --forms. The fixture writes the
 * same five files before each of its tests. Exit code 1 marks a run where a counted script failed,
 * 2 a command line or forms folder the command refuses, and 0 the rest.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "host/cli/TestCommand.h"
#include "tests/TemporaryFolder.h"

namespace {

// Holds the pages the scripts open by relative href (controls.html, never-ends.html); the usage
// cases also give it as a folder of scripts.
const std::string kForms = std::string(VQ_TEST_DATA) + "/testrunner/forms";

// Steps are inserted as they are, with no escaping, so they must be well-formed markup themselves.
std::string Script(const std::string& steps)
{
    return "<?xml version=\"1.0\"?>\n<test-case "
           "xmlns=\"http://www.w3c.org/MarkUp/Forms/XForms/Test/Runner\">" +
           steps + "</test-case>\n";
}

// Keeps the two streams apart so tests can read the table on out and refusals on errors.
struct CommandResult {
    int exitCode;
    std::string out;
    std::string errors;
};

CommandResult RunTest(std::vector<std::string> arguments)
{
    std::ostringstream out, errors;
    const int exitCode = TestCommand::Run(arguments, out, errors);
    return {exitCode, out.str(), errors.str()};
}

// A file that cannot be opened reads back as an empty string, not as an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A folder of scripts: one that passes, one that fails, a placeholder and
// one that cannot be read, each on its own line of the table.
class TestCommandRun : public ::testing::Test {
protected:
    // The table pads each name to the longest one plus two spaces: "c-placeholder.xml" has 17
    // characters, so "a-passes.xml" (12) gets 7 spaces before its status. notes.txt is there to
    // show that a file that is not an .xml script gets no line.
    void SetUp() override
    {
        folder_.write("a-passes.xml",
                      Script("<open href=\"controls.html\"/><assert-title title=\"Runner fixture\"/>"));
        folder_.write("b-fails.xml",
                      Script("<open href=\"controls.html\"/><assert-title title=\"Runner fixture\"/>"
                             "<assert-control-value locator=\"xf-output-1\" value=\"Bob\"/>"));
        folder_.write("c-placeholder.xml",
                      Script("<open href=\"controls.html\"/><fail msg=\"Test not implemented yet!\"/>"));
        // Cut off inside an attribute, so the file is not well-formed XML and reports a failure
        // with "-" in the step column.
        folder_.write("d-broken.xml", "<test-case><open href=");
        folder_.write("notes.txt", "not a script");
    }

    TemporaryFolder folder_{"vqtestcommand"};
};

// Each script still gets its own line with two jobs. The third column is the step that failed: 3
// for b-fails.xml, whose assert-control-value is its third step. The counts follow: a passes, b
// and d fail, c is not runnable. That gives "1 passed, 2 failed, 1 not runnable" and exit code 1.
TEST_F(TestCommandRun, PrintsOneLinePerScriptAndTheCountsAndFailsWhenAScriptFails)
{
    const CommandResult result = RunTest({folder_.path(), "--forms", kForms, "--jobs", "2"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.errors;
    EXPECT_NE(result.out.find("a-passes.xml       pass"), std::string::npos) << result.out;
    EXPECT_NE(
        result.out.find("b-fails.xml        FAIL          3     assert-control-value locator=\"xf-output-1\" "
                        "value=\"Bob\": xf-output-1 shows \"Wendy\", not \"Bob\""),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("c-placeholder.xml  not runnable  -     Test not implemented yet!"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(
                  "d-broken.xml       FAIL          -     the script cannot be read: not well-formed XML"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("notes.txt"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\n1 passed, 2 failed, 1 not runnable\n"), std::string::npos) << result.out;
}

// Against a baseline only the scripts it lists count; writing one records
// the scripts that passed.
TEST_F(TestCommandRun, ABaselineFailsTheRunOnlyWhenAScriptItListsFails)
{
    // The line starting with # and the blank line are not names, so this baseline lists only
    // a-passes.xml. Failures of the unlisted b and d leave the exit code at 0.
    const std::string passing = folder_.write("passing.txt", "# known to pass\na-passes.xml\n\n");
    CommandResult result = RunTest({folder_.path(), "--forms", kForms, "--baseline", passing});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.errors;
    EXPECT_NE(result.out.find("every script it lists that ran passed"), std::string::npos) << result.out;

    // Listing b-fails.xml, which fails, sets exit code 1 and names it under the summary.
    const std::string failing = folder_.write("failing.txt", "a-passes.xml\nb-fails.xml\n");
    result = RunTest({folder_.path(), "--forms", kForms, "--baseline", failing});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.errors;
    EXPECT_NE(result.out.find("1 script it lists failed:\n  b-fails.xml\n"), std::string::npos) << result.out;

    // An empty baseline counts no failures. a-passes.xml is reported as passing unlisted. The
    // written baseline holds only passing scripts, with some line before the first name, as the
    // leading "\n" in the search shows.
    const std::string empty = folder_.write("empty.txt", "");
    const std::string written = folder_.file("written.txt");
    result = RunTest({folder_.path(), "--forms", kForms, "--baseline", empty, "--write-baseline", written});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.errors;
    EXPECT_NE(result.out.find("1 script passed that " + empty + " does not list"), std::string::npos)
        << result.out;
    EXPECT_NE(ReadFile(written).find("\na-passes.xml\n"), std::string::npos) << ReadFile(written);
    EXPECT_EQ(ReadFile(written).find("b-fails.xml"), std::string::npos) << ReadFile(written);
}

// A page that never finishes is cut off at the time limit: the script
// fails, the run goes on with the next.
// The selection controls of a real form draw their items as a list the
// runner reads and chooses in; a choice reaches the instance.
TEST(TestCommand, ChoosesInTheListsOfSelectionControls)
{
    TemporaryFolder folder("vqtestselect");
    const std::string pages = std::string(VQ_TEST_DATA) + "/pages/forms";
    // Each list's options are checked in order before a choice; after each choice the output bound
    // to that control must show the stored value ("l", "ham"), not the label.
    const std::string script = folder.write(
        "choose.xml",
        Script("<open href=\"selection.html\"/>"
               "<assert-selection-options locator=\"xf-select1-1\" options=\"Small,Medium,Large\"/>"
               "<assert-selection-options locator=\"xf-select-1\" options=\"Olive,Ham\"/>"
               "<select-option locator=\"xf-select1-1\" option=\"Large\"/>"
               "<assert-control-value locator=\"xf-output-1\" value=\"l\"/>"
               "<select-option locator=\"xf-select-1\" option=\"Ham\"/>"
               "<assert-control-value locator=\"xf-output-2\" value=\"ham\"/>"));
    // Points --forms at pages/forms rather than the runner fixture, since selection.html is read
    // from there.
    const CommandResult result = RunTest({script, "--forms", pages, "--jobs", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.errors;
    EXPECT_NE(result.out.find("choose.xml  pass"), std::string::npos) << result.out << result.errors;
}

// One job runs the scripts one after another with a one-second limit. hangs.xml fails with no step
// number, and passes.xml still runs and passes after it.
TEST(TestCommand, CutsOffAScriptThatDoesNotEndInItsTimeLimit)
{
    TemporaryFolder folder("vqtimelimit");
    const std::string hangs =
        folder.write("hangs.xml", Script("<open href=\"never-ends.html\"/><assert-title title=\"x\"/>"));
    const std::string passes = folder.write(
        "passes.xml", Script("<open href=\"controls.html\"/><assert-title title=\"Runner fixture\"/>"));
    const CommandResult result =
        RunTest({hangs, passes, "--forms", kForms, "--time-limit", "1", "--jobs", "1"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.errors;
    EXPECT_NE(
        result.out.find(
            "hangs.xml   FAIL          -     cut off: the case did not end within its time limit (1 s)"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("passes.xml  pass"), std::string::npos) << result.out;
}

// The forms run from a copy of their folder; a folder far larger than a
// test suite's forms (a home folder given by mistake) is refused, not copied.
TEST(TestCommand, RefusesToCopyAFormsFolderOfUntowardSize)
{
    TemporaryFolder folder("vqbigforms");
    const std::string script = folder.write(
        "a.xml", Script("<open href=\"controls.html\"/><assert-title title=\"Runner fixture\"/>"));
    std::filesystem::create_directory(folder.file("forms"));
    // i runs from 0 to 20000 inclusive, so 20001 empty files are made, one over the 20000 the
    // message names. Each temporary ofstream creates its file and closes it at the end of the
    // statement.
    for (int i = 0; i <= 20'000; ++i) std::ofstream(folder.file("forms/" + std::to_string(i)));
    const CommandResult result = RunTest({script, "--forms", folder.file("forms")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("is too large to copy for a run (over 20000 files"), std::string::npos)
        << result.errors;
}

// One refused command line and a part of the message it must print to errors.
struct UsageCase {
    std::vector<std::string> arguments;
    std::string error;
};

// gtest prints a parameter with this function in its failure output. The arguments are joined with
// a trailing space, and an empty list prints nothing.
void PrintTo(const UsageCase& usage, std::ostream* out)
{
    for (const std::string& argument : usage.arguments) *out << argument << " ";
}

class TestCommandUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(TestCommandUsage, RefusesACommandLineItCannotRun)
{
    const CommandResult result = RunTest(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find(GetParam().error), std::string::npos) << result.errors;
}

// The cases are: no arguments, a missing path, a missing forms folder (the script given exists),
// zero jobs, and a time limit that is not a number. Each must exit with 2.
INSTANTIATE_TEST_SUITE_P(
    TestCommand, TestCommandUsage,
    ::testing::Values(UsageCase{{}, "vqforms test: no script given"},
                      UsageCase{{"/no/such/folder"}, "/no/such/folder: no such script or folder"},
                      UsageCase{{kForms + "/controls.html", "--forms", "/no/forms"},
                                "no forms folder /no/forms"},
                      UsageCase{{kForms, "--jobs", "0"}, "--jobs 0 is out of range"},
                      UsageCase{{kForms, "--time-limit", "soon"}, "--time-limit needs a whole number"}));

}  // namespace
