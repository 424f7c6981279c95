#include <gtest/gtest.h>

#include <fstream>

#include "engine/model/IXFormsInstance.h"
#include "engine/model/IXFormsModel.h"
#include "host/net/HttpDownload.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/UrlFetcher.h"
#include "tests/CaseNames.h"
#include "tests/TemporaryFolder.h"
#include "tests/engine/framework/FormPage.h"
#include "tests/platform/net/TestHttpServer.h"

namespace {

// The namespaces the test page declares on its html element, as they are
// copied onto the root of inline instance data.
const std::string kPageNamespaces =
    R"(xmlns:xforms="http://www.w3.org/2002/xforms" xmlns:js="http://vqforms.org/xforms/js")";

std::string ModelWith(const std::string& content)
{
    return R"(<xforms:model id="m">)" + content + "</xforms:model>";
}

// The event type and message number of each line of the errors report.
std::vector<std::string> ErrorsOf(FormPage& form)
{
    std::vector<std::string> errors;
    for (const std::string& line : form.report("errors"))
        if (line.rfind("xforms-", 0) == 0)
            errors.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
    return errors;
}

const std::vector<std::string> kNoErrors;
const std::vector<std::string> kLinkException{"xforms-link-exception\t103"};

struct InlineCase {
    const char* name;
    std::string page;
    std::vector<std::string> instance;
    std::vector<std::string> errors;
};

std::string Nested(int depth)
{
    std::string text;
    for (int level = 0; level < depth; ++level) text += "<a>";
    for (int level = 0; level < depth; ++level) text += "</a>";
    return text;
}

const std::string kBillionLaughs = R"(<!DOCTYPE r [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">
<!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;"><!ENTITY i "&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;">]><r>&i;</r>)";

// Inline content is read as the page holds it, with the declarations in
// scope at the instance added to its root element where the root does not
// declare the same name itself; what does not load is a link exception.
const InlineCase kInlineCases[] = {
    {"plain",
     ModelWith("<xforms:instance><data><a>1</a></data></xforms:instance>"),
     {"<data " + kPageNamespaces + "><a>1</a></data>"},
     kNoErrors},
    {"prefix_declared_above_the_model",
     R"(<div xmlns:p="urn:p">)" + ModelWith("<xforms:instance><p:data><p:a/></p:data></xforms:instance>") +
         "</div>",
     {R"(<p:data xmlns:p="urn:p" )" + kPageNamespaces + "><p:a/></p:data>"},
     kNoErrors},
    {"own_default_namespace_kept",
     R"(<div xmlns="urn:page">)" +
         ModelWith(R"(<xforms:instance><data xmlns="urn:own"/></xforms:instance>)") + "</div>",
     {R"(<data xmlns="urn:own" )" + kPageNamespaces + "/>"},
     kNoErrors},
    {"page_default_namespace_added",
     R"(<div xmlns="urn:page">)" + ModelWith(R"(<xforms:instance><data/></xforms:instance>)") + "</div>",
     {R"(<data xmlns="urn:page" )" + kPageNamespaces + "/>"},
     kNoErrors},
    {"declared_prefix_that_begins_like_another",
     R"(<div xmlns:a="urn:a">)" +
         ModelWith(R"(<xforms:instance><r xmlns:ab="urn:ab"><a:x/><ab:y/></r></xforms:instance>)") + "</div>",
     {R"(<r xmlns:ab="urn:ab" xmlns:a="urn:a" )" + kPageNamespaces + "><a:x/><ab:y/></r>"},
     kNoErrors},
    {"namespace_name_with_markup_characters",
     R"(<div xmlns:q="http://x/?a=1&amp;b=2">)" + ModelWith(R"(<xforms:instance><q:r/></xforms:instance>)") +
         "</div>",
     {R"(<q:r xmlns:q="http://x/?a=1&#38;b=2" )" + kPageNamespaces + "/>"},
     kNoErrors},
    {"nested_instance_end_tag_written_backwards",
     ModelWith("<xforms:instance><data><xforms:instance><inner/></ecnatsni:smrofx></data></xforms:instance>"),
     {"<data " + kPageNamespaces + "><xforms:instance><inner/></xforms:instance></data>"},
     kNoErrors},
    {"declaration_comment_and_instruction_before_the_root",
     ModelWith(
         R"(<xforms:instance><?xml version="1.0"?><!-- <not-root> --><?pi <x>?><data/></xforms:instance>)"),
     {R"(<?xml version="1.0"?>)", "<!-- <not-root> -->", "<?pi <x>?>", "<data " + kPageNamespaces + "/>"},
     kNoErrors},
    {"empty", ModelWith("<xforms:instance></xforms:instance>"), {}, kLinkException},
    {"not_well_formed", ModelWith("<xforms:instance><data><a></data></xforms:instance>"), {}, kLinkException},
    {"entity_bomb",
     ModelWith("<xforms:instance>" + kBillionLaughs + "</xforms:instance>"),
     {},
     kLinkException},
    {"deeply_nested",
     ModelWith("<xforms:instance>" + Nested(200000) + "</xforms:instance>"),
     {},
     kLinkException},
};

class InlineInstance : public testing::TestWithParam<InlineCase> {};

TEST_P(InlineInstance, LoadsAsThePageHoldsItOrRaisesALinkException)
{
    FormPage form(GetParam().page);
    std::vector<std::string> instance = form.report("instance");
    // The root's own declarations come first in the serialisation; the
    // rest of each line is compared whole.
    EXPECT_EQ(instance, GetParam().instance);
    EXPECT_EQ(ErrorsOf(form), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(Instance, InlineInstance, testing::ValuesIn(kInlineCases),
                         [](const testing::TestParamInfo<InlineCase>& info) {
                             return std::string(info.param.name);
                         });

// "src" is fetched from the URL resolved against the page; when it cannot
// be loaded (an error status, a body that is not XML) the inline content
// serves, and without inline content the model gets a link exception.
TEST(Instance, SourceOverHttpFallsBackToInlineContent)
{
    // XML documents load over http as they do in the host program.
    UrlFetcher::SetNetworkHandler(&http_download::FetchBytes);
    TestHttpServer server;
    server.route("/data/form.xml", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.headers = {{"Content-Type", "application/xml"}};
        reply.body = "<fetched><v>&amp;</v></fetched>";
        return reply;
    });
    server.route("/data/moved", [&](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.status = 302;
        reply.reason = "Found";
        reply.headers = {{"Location", server.url("/data/form.xml")}};
        return reply;
    });
    server.route("/data/text", [](const TestHttpRequest&) {
        TestHttpReply reply;
        reply.headers = {{"Content-Type", "text/plain"}};
        reply.body = "this is <not xml";
        return reply;
    });
    struct Case {
        const char* source;
        const char* inlineContent;
        std::vector<std::string> instance;
        std::vector<std::string> errors;
    };
    const std::string inlined = "<inline " + kPageNamespaces + "/>";
    const Case cases[] = {
        {"form.xml", "<inline/>", {"<fetched><v>&amp;</v></fetched>"}, kNoErrors},
        {"/data/form.xml", "", {"<fetched><v>&amp;</v></fetched>"}, kNoErrors},
        {"moved", "", {"<fetched><v>&amp;</v></fetched>"}, kNoErrors},
        {"missing.xml", "<inline/>", {inlined}, kNoErrors},
        {"text", "<inline/>", {inlined}, kNoErrors},
        {"text", "", {}, kLinkException},
        {"missing.xml", "", {}, kLinkException},
    };
    for (const Case& test : cases) {
        FormPage form(ModelWith(std::string(R"(<xforms:instance src=")") + test.source + "\">" +
                                test.inlineContent + "</xforms:instance>"),
                      server.url("/data/page.html"));
        EXPECT_EQ(form.report("instance"), test.instance) << test.source << " " << test.inlineContent;
        EXPECT_EQ(ErrorsOf(form), test.errors) << test.source << " " << test.inlineContent;
    }
    // Each construction fetched again: nothing came from a cache.
    std::size_t fetched = 0;
    for (const TestHttpRequest& request : server.received()) fetched += request.target == "/data/form.xml";
    EXPECT_EQ(fetched, 3u);
}

// A page from the network may not read local files into its instance: the
// inline content serves instead. A local page may.
TEST(Instance, OnlyALocalPageLoadsAFileSource)
{
    TemporaryFolder folder("vqinstance");
    const std::string file = folder.path() + "/secret.xml";
    std::ofstream(file) << "<secret>local</secret>";
    TestHttpServer server;
    const std::string body =
        ModelWith(R"(<xforms:instance src="file://)" + file + R"("><public/></xforms:instance>)");
    FormPage remote(body, server.url("/page.html"));
    EXPECT_EQ(remote.report("instance"), std::vector<std::string>{"<public " + kPageNamespaces + "/>"});
    FormPage local(body, "file://" + folder.path() + "/page.html");
    EXPECT_EQ(local.report("instance"), std::vector<std::string>{"<secret>local</secret>"});
}

// A model's instances load in document order; the first is the context of
// its elements, instance('id') reaches the others of the same model only,
// and the report names one by its id.
TEST(Instance, AModelHoldsEachOfItsInstances)
{
    FormPage form(
        ModelWith(R"(<xforms:instance id="first"><one><v>1</v></one></xforms:instance>)"
                  R"(<xforms:instance id="second"><two><v>2</v></two></xforms:instance>)") +
        R"x(<xforms:model id="other"><xforms:instance id="third"><three/></xforms:instance></xforms:model>
                     <xforms:probe id="p" ref="v"></xforms:probe>
                     <xforms:probe id="q" ref="instance('second')/v"></xforms:probe>
                     <xforms:probe id="r" model="m" ref="instance('third')"></xforms:probe>)x");
    EXPECT_EQ(form.report("instance", "second"),
              std::vector<std::string>{"<two " + kPageNamespaces + "><v>2</v></two>"});
    EXPECT_EQ(form.report("instance").size(), 3u);
    Variant value;
    form.behavior<IXFormsEvaluationContext>("p")->getValue(&value);
    EXPECT_EQ(value.asString().str(), "1");
    form.behavior<IXFormsEvaluationContext>("q")->getValue(&value);
    EXPECT_EQ(value.asString().str(), "2");
    ComPtr<IUnknown> node;
    form.behavior<IXFormsEvaluationContext>("r")->get_contextNode(node.put());
    EXPECT_FALSE(node);
    ComPtr<IXFormsModel> model = form.behavior<IXFormsModel>("m");
    ComPtr<IDispatch> document;
    EXPECT_EQ(model->getInstanceDocument(BStr("third"), document.put()), S_OK);
    EXPECT_FALSE(document);
    EXPECT_EQ(model->getInstanceDocument(BStr("p"), document.put()), S_OK);
    EXPECT_FALSE(document);
    EXPECT_EQ(model->getInstanceDocument(BStr("second"), document.put()), S_OK);
    EXPECT_TRUE(document);
    ComPtr<IDispatch> defaultDocument;
    model->getDefaultInstance(defaultDocument.put());
    ComPtr<IDispatch> first;
    form.behavior<IXFormsInstance>("first")->GetDocument(first.put());
    EXPECT_TRUE(first);
    EXPECT_EQ(IdentityOf(defaultDocument.get()), IdentityOf(first.get()));
}

// Reset brings back the data as first loaded, every time, and the elements
// show it again.
TEST(Instance, ResetBringsBackTheDataAsLoaded)
{
    FormPage form(ModelWith(R"(<xforms:instance id="i"><data><a>first</a></data></xforms:instance>)") +
                  R"(<xforms:probe id="p" ref="a"></xforms:probe>)");
    const std::vector<std::string> loaded{"<data " + kPageNamespaces + "><a>first</a></data>"};
    ComPtr<IXFormsEvaluationContext> probe = form.behavior<IXFormsEvaluationContext>("p");
    for (const char* written : {"changed", "again"}) {
        probe->setValue(Variant(written));
        EXPECT_EQ(form.report("instance"),
                  std::vector<std::string>{"<data " + kPageNamespaces + "><a>" + written + "</a></data>"});
        EXPECT_EQ(form.behavior<IXFormsModel>("m")->Reset(), S_OK);
        EXPECT_EQ(form.report("instance"), loaded);
        Variant value;
        probe->getValue(&value);
        EXPECT_EQ(value.asString().str(), "first");
    }
    // A document put in place (as a submission's reply is) is not what
    // reset goes back to; something that is not a document changes nothing.
    ComPtr<IXFormsInstance> instance = form.behavior<IXFormsInstance>("i");
    ComPtr<IDispatch> current;
    instance->GetDocument(current.put());
    EXPECT_EQ(instance->put_document(form.element("p").get()), S_OK);
    ComPtr<IDispatch> after;
    instance->GetDocument(after.put());
    EXPECT_EQ(IdentityOf(after.get()), IdentityOf(current.get()));
}

}  // namespace
