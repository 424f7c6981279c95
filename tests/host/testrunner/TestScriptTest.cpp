/*
 * Checks ReadTestScript, which turns a test-case XML file into a TestScript of ordered steps, or
 * returns nothing and sets an error message. Read writes the text into a file in a fresh temporary
 * folder, so every case goes through the file path just as a real script does. The tests cover a
 * well-formed script, a table of refused scripts each matched by part of its error, a missing
 * file, and every .xml script under the W3C scripts folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "host/testrunner/TestScript.h"
#include "tests/CaseNames.h"
#include "tests/TemporaryFolder.h"

namespace {

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The closing tag is left off, so each case appends its own. The row that omits it is the one
// refused as not well-formed.
const std::string kOpen = "<test-case xmlns=\"http://www.w3c.org/MarkUp/Forms/XForms/Test/Runner\">";

// The file is read before the folder leaves scope at the end of this function.
std::optional<TestScript> Read(const std::string& text, std::string& error)
{
    TemporaryFolder folder("vqscript");
    return ReadTestScript(folder.write("case.xml", text), error);
}

// The steps come in order with their attributes and, for assert-messages,
// their messages; the document's header comment and white space are no steps.
TEST(TestScriptReader, ReadsTheStepsInOrderWithTheirAttributesAndMessages)
{
    std::string error;
    // Comments at the top level and between steps, and the white space around them, must not count
    // as steps. The four steps expected are open, assert-control-value, assert-messages and
    // wait-for-page-to-load.
    const std::optional<TestScript> script =
        Read(kHeader + "<!-- licence -->\n" + kOpen +
                 "\n  <open href=\"Chapt02/2.1.a.xhtml\"/>\n  <!-- a note -->\n"
                 "  <assert-control-value locator=\"xf-output-1\" value=\"\" trim=\"true\"/>\n"
                 "  <assert-messages><message>xforms-reset</message>\n<message>a &amp; "
                 "b</message></assert-messages>\n"
                 "  <wait-for-page-to-load/>\n</test-case>\n",
             error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->steps.size(), 4u);
    EXPECT_EQ(script->steps[0].kind, "open");
    EXPECT_EQ(script->steps[0].attribute("href"), "Chapt02/2.1.a.xhtml");
    // An attribute set to the empty string still counts as present. hasAttribute is what tells it
    // apart from a missing one.
    EXPECT_TRUE(script->steps[1].hasAttribute("value"));
    EXPECT_EQ(script->steps[1].attribute("value"), "");
    // describe gives the step kind, then each attribute in document order with its value in double
    // quotes.
    EXPECT_EQ(script->steps[1].describe(),
              "assert-control-value locator=\"xf-output-1\" value=\"\" trim=\"true\"");
    // The message text is entity-decoded, so "a &amp; b" comes back as "a & b".
    EXPECT_EQ(script->steps[2].messages, (std::vector<std::string>{"xforms-reset", "a & b"}));
    EXPECT_EQ(script->steps[3].kind, "wait-for-page-to-load");
    // No fail step is present, so the script is not a placeholder.
    EXPECT_EQ(script->placeholder(), nullptr);
}

// error is matched as a substring of the reader's message.
struct BadScript {
    std::string text;
    std::string error;
};

// A script that is not one the runner can do is refused with the reason,
// and where it lies; nothing crashes.
const BadScript kBadScripts[] = {
    {kHeader + kOpen + "<open href=\"a.xhtml\">\n<click locator=\"x\"/></test-case>",
     "not well-formed XML (line"},
    {kHeader + kOpen + "<open href=\"a.xhtml\"/>", "not well-formed XML"},
    {"", "not well-formed XML"},
    {kHeader + "<test-case><open href=\"a.xhtml\"/></test-case>", "not a test case"},
    {kHeader + "<html/>", "not a test case"},
    {kHeader + kOpen + "<open href=\"a.xhtml\"/><hover locator=\"x\"/></test-case>",
     "step 2: unknown step <hover>"},
    {kHeader + kOpen + "<message>top</message></test-case>", "step 1: <message> outside <assert-messages>"},
    {kHeader + kOpen + "<click/></test-case>", "step 1: <click> needs the attribute locator"},
    {kHeader + kOpen + "<assert-control-present locator=\"xf-input-1\"/></test-case>",
     "<assert-control-present> needs the attribute type"},
    {kHeader + kOpen +
         "<assert-control-value-in-range locator=\"xf-output-1\" start=\"zero\" end=\"1\"/></test-case>",
     "start=\"zero\" is not a number"},
    {kHeader + kOpen + "<assert-messages/></test-case>", "<assert-messages> lists no <message>"},
    {kHeader + kOpen + "<assert-messages><note>x</note></assert-messages></test-case>",
     "<assert-messages> holds <note>, not <message>"},
    {kHeader + kOpen + "<x:open xmlns:x=\"urn:other\" href=\"a\"/></test-case>",
     "step 1: <open> is not of the test-case grammar"},
    {kHeader + kOpen + "</test-case>", "the test case has no steps"},
};

// This makes failure messages print the script text itself.
void PrintTo(const BadScript& script, std::ostream* out)
{
    *out << script.text;
}

class BadScripts : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, AreRefusedWithAClearReason)
{
    std::string error;
    const std::optional<TestScript> script = Read(GetParam().text, error);
    // The optional must hold no value; a partly read script would count as a failure.
    EXPECT_FALSE(script);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Cases are named by their index and the first 40 characters of the error. The index keeps apart
// the three rows that all expect "not well-formed XML".
INSTANTIATE_TEST_SUITE_P(TestScriptReader, BadScripts, ::testing::ValuesIn(kBadScripts),
                         [](const ::testing::TestParamInfo<BadScript>& info) {
                             return CaseName(info.index, info.param.error.substr(0, 40));
                         });

TEST(TestScriptReader, AMissingFileIsNamedSo)
{
    std::string error;
    EXPECT_FALSE(ReadTestScript("/no/such/script.xml", error));
    // For a missing file the message is exactly "no such file", not just a part of it.
    EXPECT_EQ(error, "no such file");
}

// The scripts kept with the W3C forms are all read.
TEST(TestScriptReader, ReadsEveryW3CScript)
{
    // This counts the scripts read. The check at the end then fails if the folder holds none,
    // instead of passing with nothing tried.
    std::size_t read = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(VQ_TEST_DATA) + "/w3c-xforms11/scripts")) {
        // Only .xml files are scripts; any other file in the tree is skipped.
        if (entry.path().extension() != ".xml") continue;
        std::string error;
        EXPECT_TRUE(ReadTestScript(entry.path().string(), error)) << entry.path() << ": " << error;
        ++read;
    }
    EXPECT_GT(read, 0u);
}

}  // namespace
