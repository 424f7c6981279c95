/*
 * Checks that the transcode command prints a page as the browser would receive it, and that the
 * run command loads pages the same way. With the page filter registered into a temporary registry,
 * a form gains a byte-order mark, the IMPORT instruction and rewritten style rules. With an empty
 * registry its bytes pass unchanged. A page's type comes from --type, from an HTTP server's
 * Content-Type, or otherwise from the page itself. Exit code 2 marks arguments or paths the
 * command refuses.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/cli/RunCommand.h"
#include "host/cli/TranscodeCommand.h"
#include "host/components/ComponentLibrary.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"
#include "tests/platform/net/TestHttpServer.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

namespace {

const std::string kForm = std::string(VQ_TEST_DATA) + "/pages/form.xhtml";
// The instruction the filter places right after <head>, binding the XFORMS namespace to the
// engine.
const std::string kImport = "<?IMPORT namespace=\"XFORMS\" implementation=\"#default#vqforms\"?>";

struct Outcome {
    int exitCode;
    std::string out;
    std::string errors;
};

Outcome Transcode(const std::vector<std::string>& arguments)
{
    std::ostringstream out, errors;
    const int exitCode = TranscodeCommand::Run(arguments, out, errors);
    return {exitCode, out.str(), errors.str()};
}

// The page filter registered as the build registers it, with this test
// program listed among the processes it installs itself in (as the
// registration lists vqforms).
class PageFilterInstalled : public testing::Test {
protected:
    // ASSERT here ends the test when the library cannot be opened or registered, and
    // error_info::Take supplies the reason. The key named after this test program is what lets the
    // filter install itself in this process. Only the key's creation matters; its handle is
    // dropped.
    void SetUp() override
    {
        ASSERT_EQ(ComponentLibrary::Open(component_loader::LibraryPath("libformhook.so"), &formhook_), S_OK)
            << error_info::Take();
        ASSERT_EQ(formhook_->registerServer(), S_OK) << error_info::Take();
        RegistryKey listed;
        Registry::Process()
            .root(RegistryRoot::LocalMachine)
            .create("SOFTWARE\\Tarvik\\DAzere Vuvezi\\InstallableProcesses\\host_browser_tests", &listed);
    }

    // Declared before formhook_, so the registry is in place before SetUp registers anything and
    // is destroyed after the library is closed.
    TemporaryRegistry registry_;
    std::unique_ptr<ComponentLibrary> formhook_;
};

TEST_F(PageFilterInstalled, TranscodePrintsThePageAsTheBrowserGetsIt)
{
    const Outcome outcome = Transcode({kForm});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    // The output begins with the UTF-8 byte-order mark.
    EXPECT_EQ(outcome.out.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(outcome.out.find("<head>" + kImport), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("<xforms:input ref=\"item\"><xforms:label>Item</xforms:label></xforms:input>"),
              std::string::npos);
    // The colon in the selector is escaped so CSS reads xforms:input as one name; text keeps its
    // ampersand escaped as &amp;.
    EXPECT_NE(outcome.out.find("xforms\\:input.vq-invalid { color: red }"), std::string::npos);
    EXPECT_NE(outcome.out.find("Orders &amp; returns"), std::string::npos);
}

TEST_F(PageFilterInstalled, TranscodeTakesTheTypeItIsGivenOrTheServersOne)
{
    // The given type matches regardless of case. As a style sheet the page gets no IMPORT but its
    // rules are still rewritten.
    const Outcome asCss = Transcode({kForm, "--type", "TEXT/CSS"});
    ASSERT_EQ(asCss.exitCode, 0) << asCss.errors;
    EXPECT_EQ(asCss.out.find(kImport), std::string::npos);
    EXPECT_NE(asCss.out.find("xforms\\:input.vq-invalid"), std::string::npos) << "rewritten as a style sheet";

    TestHttpServer server;
    server.route("/form", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.headers = {{"Content-Type", "application/xhtml+xml"}};
        reply.body =
            "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:f='http://www.w3.org/2002/xforms'>"
            "<head/><body><f:output value='1'/></body></html>";
        return reply;
    });
    // No --type, so the server's application/xhtml+xml decides. The f prefix comes out as xforms,
    // single quotes as double quotes, and the empty head gains the import.
    const Outcome overHttp = Transcode({server.url("/form")});
    ASSERT_EQ(overHttp.exitCode, 0) << overHttp.errors;
    EXPECT_NE(overHttp.out.find("<head>" + kImport + "</head><body><xforms:output value=\"1\"/>"),
              std::string::npos)
        << overHttp.out;
}

TEST_F(PageFilterInstalled, APageLoadedByRunArrivesTranscoded)
{
    std::ostringstream out, errors;
    // Run uses the same filter, so the loaded DOM already holds the IMPORT and the xforms
    // elements.
    ASSERT_EQ(RunCommand::Run({kForm, "--dump", "dom"}, out, errors), 0) << errors.str();
    EXPECT_NE(out.str().find("IMPORT"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("<xforms:input"), std::string::npos) << out.str();
}

TEST(TranscodeCommand, WithoutThePageFilterThePagePassesAsItIs)
{
    // A fresh registry with nothing registered means no filter. The output is compared byte for
    // byte with the file read in binary mode.
    TemporaryRegistry registry;
    const Outcome outcome = Transcode({kForm});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    std::ifstream file(kForm, std::ios::binary);
    std::ostringstream original;
    original << file.rdbuf();
    EXPECT_EQ(outcome.out, original.str());
}

TEST(TranscodeCommand, ReportsWhatCannotBeDone)
{
    // Refused with exit code 2: no page, --type without a value, an unknown option, and two pages.
    // A missing file also gets 2 and is named in errors.
    EXPECT_EQ(Transcode({}).exitCode, 2);
    EXPECT_EQ(Transcode({kForm, "--type"}).exitCode, 2);
    EXPECT_EQ(Transcode({kForm, "--bogus"}).exitCode, 2);
    EXPECT_EQ(Transcode({kForm, kForm}).exitCode, 2);
    const Outcome missing = Transcode({kForm + ".absent"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.errors.find("form.xhtml.absent"), std::string::npos) << missing.errors;
}

}  // namespace
