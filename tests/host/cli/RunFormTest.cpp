#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/cli/RunCommand.h"
#include "tests/TemporaryFolder.h"

namespace {

const std::string kForms = std::string(VQ_TEST_DATA) + "/pages/forms/";

std::string RunPage(const std::vector<std::string>& arguments, int* exitCode = nullptr)
{
    std::ostringstream out, errors;
    const int code = RunCommand::Run(arguments, out, errors);
    if (exitCode) *exitCode = code;
    return out.str() + errors.str();
}

// Runs the browser program in a process of its own (so that the page
// filter loads as it does for a user) with `command` after the program's
// name; returns what it printed, or fails the test when it fails.
std::string RunProgram(const std::string& command, const std::string& environment = "")
{
    TemporaryFolder folder("vqrunform");
    const std::string out = folder.path() + "/out";
    const std::string line = environment + "'" + VQ_PROGRAM + "' " + command + " >'" + out + "' 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    std::ifstream file(out);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The engine comes in through the registry alone: the page's models get
// their behaviours, construct and report what they did.
TEST(RunForm, ReportsTheEventsAndInstancesOfAPagesModels)
{
    int exitCode = 0;
    const std::string output =
        RunPage({kForms + "two-models.html", "--dump", "events", "--dump", "instance"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    const std::string expected =
        "xforms-model-construct-done\tfirst\tbubble\tallowed\n"
        "xforms-model-construct-done\tsecond\tbubble\tallowed\n"
        "xforms-ready\tfirst\tbubble\tallowed\n"
        "xforms-ready\tsecond\tbubble\tallowed\n"
        "<instanceData/>\n<instanceData/>\n";
    EXPECT_NE(output.find(expected), std::string::npos) << output;
}

// An XHTML page passes through the page filter (installed in the browser
// program's process), whose import gives its model the engine's behaviour;
// the model's exception is reported.
TEST(RunForm, AnXhtmlFormGetsTheEngineThroughThePageFilterAndReportsItsErrors)
{
    const std::string output = RunProgram("run '" + kForms + "model.xhtml' --dump errors");
    EXPECT_NE(output.find("xforms-link-exception\t101\tCould not load schema from <code>missing.xsd</code>"),
              std::string::npos)
        << output;
}

// An XHTML page whose model holds an inline schema (named by the model's
// "schema" attribute as a fragment) and a custom-control configuration: the
// page filter wraps the schema for the engine, the registry alone gives the
// schema and extension elements their behaviours, and the configuration's
// script library runs before the form is ready.
TEST(RunForm, InlineSchemaAndConfigurationOfAnXhtmlPageReachTheModel)
{
    const std::string output = RunProgram("run '" + kForms + "custom-controls.xhtml' --dump errors");
    EXPECT_EQ(output, "alert: ready with 1 schema, library says loaded\n");
}

// Listener elements of an XHTML page: one inside the model hears the form
// become ready, one observing a button hears the user's click (a capture
// listener on the button itself does not).
TEST(RunForm, ListenerElementsOfAnXhtmlPageRunTheirHandlers)
{
    const std::string output = RunProgram("run '" + kForms + "listeners.xhtml' --do 'click #send'");
    EXPECT_NE(output.find("alert: the form is ready\nalert: send clicked\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("never"), std::string::npos) << output;
}

// Instance data reads back as the page holds it (escaped text, CDATA,
// comments, processing instructions, text beyond ASCII, namespaces), with
// the values the binds calculated; one instance is reported by its id.
TEST(RunForm, InstanceDataReadsBackWholeWithItsCalculatedValues)
{
    const std::string page = kForms + "instance-data.html";
    int exitCode = 0;
    std::string output = RunPage({page, "--dump", "instance", "--dump", "errors"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(
        output,
        "<data xmlns:p=\"urn:p\" xmlns:xforms=\"http://www.w3.org/2002/xforms\">"
        "<text>a &amp; b &lt; c &gt; d</text><raw><![CDATA[x < y & z]]></raw><!-- a <comment> -->"
        "<?app do <this>?><name>Zo\u00eb \u2603 \U0001D11E</name><p:item p:attr=\"&quot;1&quot;\">v</p:item>"
        "<price>4</price><count>3</count><total>12</total><status>7 2</status></data>\n"
        "<second xmlns:xforms=\"http://www.w3.org/2002/xforms\"><v>2</v></second>\n");
    output = RunPage({page, "--dump", "instance=second"}, &exitCode);
    EXPECT_EQ(output, "<second xmlns:xforms=\"http://www.w3.org/2002/xforms\"><v>2</v></second>\n");
}

// Instance data that expands without bound is a link exception at its
// model; the run ends normally and the page's other model is not touched.
// The exception opens the model's error window, so each dump names the
// form's window and the dialog.
TEST(RunForm, AnEntityBombInInstanceDataFailsCleanly)
{
    int exitCode = -1;
    const std::string page = kForms + "hostile-instance.html";
    const std::string output = RunPage({page, "--dump", "instance", "--dump", "errors"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    const std::string formWindow = "== window 1: file://" + page + " ==\n";
    EXPECT_EQ(
        output.rfind(formWindow + "<ok xmlns:xforms=\"http://www.w3.org/2002/xforms\"/>\n== dialog 2: res://",
                     0),
        0u)
        << output;
    EXPECT_NE(output.find(formWindow + "xforms-link-exception\t103\t"), std::string::npos) << output;
}

// A run waits for the error window to report back to its form: without any
// action the dumps show its entries, in the order raised, the page's text
// as text and none of it as markup.
TEST(RunForm, TheErrorWindowShowsTheEntriesOfTheForm)
{
    int exitCode = -1;
    const std::string output =
        RunPage({kForms + "errors.html", "--dump", "errors", "--dump", "dom"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    const std::size_t dialogErrors = output.find("== dialog 2: res://");
    ASSERT_NE(dialogErrors, std::string::npos) << output;
    EXPECT_NE(output.find("/%23204?", dialogErrors), std::string::npos) << output;
    const std::string entries = output.substr(output.find('\n', dialogErrors) + 1);
    EXPECT_EQ(entries.rfind("xforms-compute-exception\tXPath error <code>", 0), 0u) << entries;
    EXPECT_NE(
        entries.find("with expression <code>a[[</code>\t<xforms:bind nodeset=\"a[[\" readonly=\"true()\">"
                     "</xforms:bind>\nxforms-compute-exception\tXPath error <code>"),
        std::string::npos)
        << entries;
    EXPECT_NE(entries.find("with expression <code>&lt;img src=x onerror=alert(1)&gt;</code>"),
              std::string::npos)
        << entries;
    const std::string dialogDom = output.substr(output.rfind("== dialog 2: res://"));
    EXPECT_NE(dialogDom.find("<div id=\"no\" style=\"display: none\">"), std::string::npos) << dialogDom;
    EXPECT_NE(
        dialogDom.find("<pre>&lt;xforms:bind nodeset=\"a\" relevant=\"&lt;img src=x onerror=alert(1)&gt;\""
                       "&gt;&lt;/xforms:bind&gt;</pre>"),
        std::string::npos)
        << dialogDom;
    EXPECT_EQ(dialogDom.find("<img"), std::string::npos) << dialogDom;
    EXPECT_EQ(output.find("alert: "), std::string::npos) << "nothing was alerted";
}

// The error page's URL names the engine's library by its path; a path with
// characters that end a URL's path or stand for others there still finds
// the page, and the key is read from the URL's own query.
TEST(RunForm, TheErrorWindowOpensFromALibraryWhosePathHasUrlCharacters)
{
    TemporaryFolder folder("vqrunform");
    const std::string library = folder.path() + "/lib ?#%/libformcore.so";
    std::filesystem::create_directories(folder.path() + "/lib ?#%");
    std::filesystem::copy_file(std::filesystem::path(VQ_PROGRAM).parent_path() / "libformcore.so", library);
    const std::string registry = folder.write("registry", "");
    const std::string environment = "VQFORMS_REGISTRY='" + registry + "' ";
    RunProgram("register '" + library + "' '" +
                   (std::filesystem::path(VQ_PROGRAM).parent_path() / "libformhook.so").string() + "'",
               environment);
    const std::string output = RunProgram("run '" + kForms + "errors.html' --dump errors", environment);
    const std::size_t dialog =
        output.find("== dialog 2: res://" + folder.path() + "/lib %3F%23%25/libformcore.so/%23204?");
    ASSERT_NE(dialog, std::string::npos) << output;
    EXPECT_NE(output.find("==\nxforms-compute-exception\tXPath error", dialog), std::string::npos) << output;
}

}  // namespace

// A button's actions change the instance; its modal message (with the
// value the actions wrote) is an alert the run reports, its modeless
// message a panel the page's text shows.
TEST(RunForm, ActionsChangeTheInstanceAndShowTheirMessages)
{
    const std::string output =
        RunProgram("run '" + kForms + "actions.xhtml' --do 'click button' --dump instance --dump text");
    EXPECT_NE(output.find("alert: Added bread\n"), std::string::npos) << output;
    EXPECT_NE(output.find("<line>tea</line><line>milk</line><line>bread</line><total/>"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Lines: 3"), std::string::npos) << output;
    EXPECT_NE(output.find("The order has 3 lines"), std::string::npos) << output;
}

// An item label may show its text through an output, whose renderer starts
// after the refresh that bound it, once the page has loaded: the list shows
// the output's value all the same.
TEST(RunForm, ASelectionListShowsTheOutputsOfItsLabels)
{
    const std::string output = RunProgram("run '" + kForms + "select-label-output.xhtml' --dump dom");
    EXPECT_NE(output.find(">Apple pie</option>"), std::string::npos) << output;
}
