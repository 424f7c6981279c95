/*
 * Tests how documents are created, loaded from text, files, resource URLs and a swappable network
 * handler, and how failures are reported through the parse error object and error_info. Safety
 * tests check that DTDs and external entities are never read, that entity expansion is bounded and
 * that very deep nesting is refused. The last tests cover how the xml declaration is kept as a
 * processing instruction, how it is written and where it may be inserted. Most failure cases first
 * load a small document, so the test can see that a failed load leaves the document empty.
 */
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/os/ModuleResources.h"
#include "platform/xml/dom/UrlFetcher.h"
#include "tests/TemporaryFolder.h"
#include "tests/platform/xml/dom/XmlDomTestSupport.h"

using namespace dom_test;

namespace {

struct ParseErrorFields {
    long code = 0;
    long line = 0;
    long position = 0;
    std::string reason;
};

// Copies code, line, line position and reason from the document's parse error into one struct;
// only get_parseError's HRESULT is checked.
ParseErrorFields ParseErrorOf(const ComPtr<IXMLDOMDocument>& document)
{
    ComPtr<IXMLDOMParseError> error;
    EXPECT_EQ(document->get_parseError(error.put()), S_OK);
    ParseErrorFields fields;
    BStr reason;
    error->get_errorCode(&fields.code);
    error->get_line(&fields.line);
    error->get_linepos(&fields.position);
    error->get_reason(&reason);
    fields.reason = reason.str();
    return fields;
}

}  // namespace

TEST(XmlDocumentCreation, EveryProgramIdMakesADocumentWithDocumentedDefaults)
{
    for (const char* id : {"Msxml2.DOMDocument.4.0", "Msxml2.DOMDocument",
                           "Msxml2.FreeThreadedDOMDocument.4.0", "Msxml2.FreeThreadedDOMDocument"}) {
        ComPtr<IXMLDOMDocument> document;
        ASSERT_EQ(CreateInstance(id, document), S_OK) << id;
        // The values start at 0 so that each expected TRUE must really come from the document.
        VARIANT_BOOL async = 0, validate = 0, externals = 0, whitespace = 0;
        long state = 0;
        document->get_async(&async);
        document->get_validateOnParse(&validate);
        document->get_resolveExternals(&externals);
        document->get_preserveWhiteSpace(&whitespace);
        document->get_readyState(&state);
        EXPECT_EQ(async, VARIANT_TRUE) << id;
        EXPECT_EQ(validate, VARIANT_TRUE) << id;
        EXPECT_EQ(externals, VARIANT_FALSE) << id;
        EXPECT_EQ(whitespace, VARIANT_FALSE) << id;
        EXPECT_EQ(state, READYSTATE_COMPLETE) << id;
    }
}

TEST(XmlDocumentLoad, WellFormedTextLoadsAndClearsTheParseError)
{
    auto document = Parse("<a x='1'><b>hi</b><!--c--><?p d?></a>");
    EXPECT_EQ(Xml(Root(document)), "<a x=\"1\"><b>hi</b><!--c--><?p d?></a>");
    EXPECT_EQ(ParseErrorOf(document).code, 0);
    EXPECT_EQ(Text(document), "hi");
}

TEST(XmlDocumentLoad, MalformedTextFailsWithPositionAndEmptiesTheDocument)
{
    struct Case {
        const char* text;
        long line;
    };
    const Case cases[] = {
        {"<a>\n  <b></a>", 2},     {"", 1},
        {"<a>&undefined;</a>", 1}, {"<a><p:b/></a>", 1},  // undeclared prefix
        {"<a/><b/>", 1},           {"\xff\xfe<", 1},
    };
    for (const Case& c : cases) {
        // A document that already holds <previous/> shows that a failed loadXML empties it, and
        // does not just leave the old tree in place.
        auto document = Parse("<previous/>");
        // Clearing first means that the message taken after the load comes from this load only.
        error_info::Clear();
        VARIANT_BOOL loaded = VARIANT_TRUE;
        EXPECT_EQ(document->loadXML(BStr(c.text), &loaded), S_FALSE) << c.text;
        EXPECT_EQ(loaded, VARIANT_FALSE);
        std::string message = error_info::Take();
        EXPECT_NE(message.find("line " + std::to_string(c.line)), std::string::npos) << message;
        EXPECT_NE(message.find("position"), std::string::npos) << message;
        ParseErrorFields error = ParseErrorOf(document);
        EXPECT_NE(error.code, 0) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_FALSE(error.reason.empty());
        ComPtr<IXMLDOMElement> root;
        // After the failure there is no document element, yet readyState is still complete.
        EXPECT_EQ(document->get_documentElement(root.put()), S_FALSE);
        long state = 0;
        document->get_readyState(&state);
        EXPECT_EQ(state, READYSTATE_COMPLETE);
    }
}

TEST(XmlDocumentLoad, InnerEncodingDeclarationOfAlreadyDecodedTextIsIgnored)
{
    // The text reaches loadXML already decoded, so the ISO-8859-1 declaration must not cause the
    // bytes to be decoded a second time.
    auto document = Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa9</a>");
    EXPECT_EQ(Text(document), "\xc3\xa9");
}

TEST(XmlDocumentLoad, WhitespaceOnlyTextIsDroppedUnlessPreservedOrAskedFor)
{
    // The whitespace-only text nodes are the one before b, the one inside b, the one between b and
    // c, and the one inside c; " x " is not whitespace-only. Without preserving, only the node
    // inside c survives because of xml:space, which gives 1; with preserving, all 4 survive.
    const std::string text = "<a>\n  <b> </b>\n  <c xml:space='preserve'> </c> x </a>";
    struct Case {
        VARIANT_BOOL preserve;
        long whitespaceNodes;
    };
    for (Case c : {Case{VARIANT_FALSE, 1}, Case{VARIANT_TRUE, 4}}) {
        auto document = NewDocument();
        document->put_preserveWhiteSpace(c.preserve);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ASSERT_EQ(document->loadXML(BStr(text), &loaded), S_OK);
        EXPECT_EQ(Count(document, "//text()[normalize-space()='']"), c.whitespaceNodes);
        EXPECT_EQ(Count(document, "//text()[normalize-space()='x']"), 1);
    }
}

TEST(XmlDocumentLoad, FileUrlsAndAbsolutePathsLoad)
{
    TemporaryFolder folder("vqdom");
    const std::string& directory = folder.path();
    std::string path =
        folder.write("with space.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>");
    // A file URL with %20 standing for the space, a plain absolute path and a "file:" prefix all
    // reach the same file, and get_url returns each one exactly as it was given.
    for (std::string url : {"file://" + directory + "/with%20space.xml", path, "file:" + path}) {
        auto document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_EQ(document->load(Variant(url), &loaded), S_OK) << url << ": " << error_info::Peek();
        EXPECT_EQ(Text(document), "\xc3\xa9") << url;
        BStr loadedUrl;
        document->get_url(&loadedUrl);
        EXPECT_EQ(loadedUrl.str(), url);
    }
}

TEST(XmlDocumentLoad, UnreachableUrlsFailClearly)
{
    struct Case {
        std::string url;
        const char* expectedInMessage;
    };
    // Each failure message must contain the path, the word "network" or the module name that could
    // not be found.
    const Case cases[] = {
        {"file:///nonexistent/dir/file.xml", "/nonexistent/dir/file.xml"},
        {"relative/file.xml", "relative/file.xml"},
        {"http://example.com/a.xml", "network"},
        {"res://nomodule.dll/XML/%23101", "nomodule.dll"},
    };
    for (const Case& c : cases) {
        auto document = Parse("<previous/>");
        error_info::Clear();
        VARIANT_BOOL loaded = VARIANT_TRUE;
        EXPECT_EQ(document->load(Variant(c.url), &loaded), S_FALSE) << c.url;
        EXPECT_EQ(loaded, VARIANT_FALSE);
        EXPECT_NE(error_info::Take().find(c.expectedInMessage), std::string::npos) << c.url;
        EXPECT_NE(ParseErrorOf(document).code, 0);
        ComPtr<IXMLDOMElement> root;
        EXPECT_EQ(document->get_documentElement(root.put()), S_FALSE);
    }
}

TEST(XmlDocumentLoad, ResourceUrlsFindModuleResourcesWithOrWithoutType)
{
    static const unsigned char xmlBytes[] = "<from-xml/>";
    static const unsigned char htmlBytes[] = "<from-html/>";
    // Rows give type, id, bytes and length; the length subtracts 1 so the string's terminating
    // zero is left out.
    static const module_resources::Resource table[] = {
        {"XML", 101, xmlBytes, sizeof xmlBytes - 1},
        {"HTML", 102, htmlBytes, sizeof htmlBytes - 1},
    };
    static const int anchor = 0;
    // The address of anchor ties the table to the module "domtest.dll", and ModulePathOf turns the
    // same address into the module's full path.
    module_resources::RegisterModule("domtest.dll", table, 2, &anchor);
    std::string fullPath = module_resources::ModulePathOf(&anchor);
    struct Case {
        std::string url;
        const char* root;
    };
    // %23 and a raw # both mark the numeric id, the type matches in any case, a query string is
    // ignored, a URL without a type still finds id 102, and the full path works in place of the
    // module name.
    const Case cases[] = {
        {"res://domtest.dll/XML/%23101", "from-xml"},
        {"res://domtest.dll/xml/#101?ignored=1", "from-xml"},
        {"res://domtest.dll/%23102", "from-html"},
        {"res://" + fullPath + "/XML/%23101", "from-xml"},
    };
    for (const Case& c : cases) {
        auto document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_EQ(document->load(Variant(c.url), &loaded), S_OK) << c.url << ": " << error_info::Peek();
        EXPECT_EQ(Name(Root(document)), c.root) << c.url;
    }
    // Unregistering keeps the fake module out of later tests.
    module_resources::UnregisterModule(&anchor);
}

TEST(XmlDocumentLoad, NetworkHandlerIsTheSeamForHttp)
{
    // The handler answers any network URL with a document that records the URL it was asked for.
    UrlFetcher::SetNetworkHandler([](std::string_view url, std::string& bytes) {
        bytes = "<fetched url='" + std::string(url) + "'/>";
        return S_OK;
    });
    auto document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(document->load(Variant("https://example.com/x"), &loaded), S_OK);
    // An empty handler removes this one as soon as the load is done.
    UrlFetcher::SetNetworkHandler({});
    Variant url;
    Root(document)->getAttribute(BStr("url"), &url);
    EXPECT_EQ(url.asString().str(), "https://example.com/x");
}

TEST(XmlDocumentSafety, ExternalDtdsAndEntitiesAreNeverRead)
{
    std::string hostname;
    // The host name serves as a marker; if the file is missing, the marker is empty and the
    // content checks below are skipped.
    std::getline(std::ifstream("/etc/hostname"), hostname);
    const std::string documents[] = {
        "<!DOCTYPE x SYSTEM 'file:///etc/hostname'><x>a</x>",
        "<!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/hostname'>]><x>&e;</x>",
        "<!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/hostname'>]><x a='1'><y>&e;</y></x>",
        "<!DOCTYPE x [<!ENTITY % p SYSTEM 'file:///etc/hostname'> %p;]><x/>",
        "<!DOCTYPE x SYSTEM 'http://127.0.0.1:9/x.dtd'><x/>",
    };
    for (const std::string& text : documents) {
        auto document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(BStr(text), &loaded);
        if (loaded != VARIANT_TRUE) continue;  // refusing is as good as not reading
        std::string xml = Xml(document), content = Text(document);
        if (!hostname.empty()) {
            EXPECT_EQ(xml.find(hostname), std::string::npos) << text;
            EXPECT_EQ(content.find(hostname), std::string::npos) << text;
        }
    }
}

TEST(XmlDocumentSafety, EntityExpansionBombsFailQuickly)
{
    // lol0 is 30 characters and each further level holds 10 references to the level below, so lol9
    // would expand to 30 × 10^9 characters, once in the attribute and once in the content.
    std::string text = "<!DOCTYPE lolz [<!ENTITY lol0 'lollollollollollollollollollol'>";
    for (int level = 1; level < 10; ++level) {
        std::string previous = "&lol" + std::to_string(level - 1) + ";";
        std::string repeated;
        for (int i = 0; i < 10; ++i) repeated += previous;
        text += "<!ENTITY lol" + std::to_string(level) + " '" + repeated + "'>";
    }
    text += "]><lolz a='&lol9;'>&lol9;</lolz>";
    auto started = std::chrono::steady_clock::now();
    auto document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_EQ(document->loadXML(BStr(text), &loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    EXPECT_FALSE(error_info::Take().empty());
    // The load must be refused within five seconds, not after the text has been expanded.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(XmlEntities, InternalEntitiesAreTextAndExternalOnesStayUnread)
{
    // In amp2, the character reference turns into & when the entity is declared, so the
    // replacement text "x&#38;y" expands to "x&y"; x is an external entity that must stay unread.
    const std::string declarations =
        "<!DOCTYPE r [<!ENTITY e 'xyz'><!ENTITY f '<b>&e;</b>'><!ENTITY amp2 'x&#38;#38;y'>"
        "<!ENTITY p '<q:c xmlns:q=\"urn:q\">in</q:c>'><!ENTITY x SYSTEM 'file:///etc/hostname'>]>";
    const struct {
        std::string body, expression;
        long count;
        std::string text;  // of the first node selected
        std::string xml;   // of the root
    } cases[]{
        {"<r>a&e;b</r>", "/r/text()", 1, "axyzb", "<r>axyzb</r>"},
        {"<r>&e;</r>", "/r/text()", 1, "xyz", "<r>xyz</r>"},
        {"<r>1&f;2</r>", "/r/b/text()", 1, "xyz", "<r>1<b>xyz</b>2</r>"},
        {"<r t='1&e;2'/>", "/r/@t", 1, "1xyz2", "<r t=\"1xyz2\"/>"},
        {"<r>&amp2;</r>", "/r/text()", 1, "x&y", "<r>x&amp;y</r>"},
        {"<r>&p;</r>", "/r/*[local-name()='c']", 1, "in", "<r><q:c xmlns:q=\"urn:q\">in</q:c></r>"},
        {"<r>a&x;b</r>", "/r/text()", 2, "a", "<r>a&x;b</r>"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.body);
        auto document = Parse(declarations + test.body);
        ASSERT_TRUE(document);
        EXPECT_EQ(Count(document, test.expression), test.count);
        EXPECT_EQ(Text(SelectOne(document, test.expression)), test.text);
        EXPECT_EQ(Xml(Root(document)), test.xml);
    }
}

// Documents of about the same size whose references expand to a little or
// to very much.
TEST(XmlDocumentSafety, EntityExpansionIsBoundedByTheInput)
{
    const std::string kilobyte(1024, 'k');
    const struct {
        std::size_t entityBytes, references;
        bool loads;
    } cases[]{{1024, 100, true}, {100 * 1024, 10, true}, {100 * 1024, 200, false}, {1024, 5000, false}};
    for (const auto& test : cases) {
        std::string text = "<!DOCTYPE r [<!ENTITY big '" + std::string(test.entityBytes, 'b') + "'>]><r>";
        // Even indexes put the reference in an attribute and odd ones in content, so half of the
        // references count toward the text.
        for (std::size_t i = 0; i < test.references; ++i) text += i % 2 ? "&big;" : "<i a='&big;'/>";
        text += "</r>";
        auto document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(BStr(text), &loaded);
        EXPECT_EQ(loaded == VARIANT_TRUE, test.loads) << test.entityBytes << " x " << test.references;
        if (test.loads) {
            // Only content references add to the text: 1024 × (100 / 2) = 51200 characters for the
            // first row.
            EXPECT_EQ(Text(document).size(), test.entityBytes * (test.references / 2));
            continue;
        }
        std::string reason = error_info::Take();
        EXPECT_NE(reason.find("it is refused as an entity bomb"), std::string::npos) << reason;
        EXPECT_NE(ParseErrorOf(document).code, 0);
    }
}

TEST(XmlDocumentSafety, DeepNestingIsRefusedNotRecursedInto)
{
    std::string text;
    // The tags are never closed, so the text is malformed in any case; the test asks only that
    // loadXML returns S_FALSE with a parse error set.
    for (int i = 0; i < 100000; ++i) text += "<a>";
    auto document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_EQ(document->loadXML(BStr(text), &loaded), S_FALSE);
    EXPECT_NE(ParseErrorOf(document).code, 0);
}

TEST(XmlDeclaration, ParsedDeclarationIsTheFirstChildAndCanBeRewritten)
{
    auto document = Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>");
    ComPtr<IXMLDOMNode> first;
    ASSERT_EQ(document->get_firstChild(first.put()), S_OK);
    // The declaration is kept as the document's first child, a processing instruction whose target
    // is "xml".
    auto declaration = first.query<IXMLDOMProcessingInstruction>();
    ASSERT_TRUE(declaration);
    BStr target, data;
    declaration->get_target(&target);
    declaration->get_data(&data);
    EXPECT_EQ(target.str(), "xml");
    EXPECT_EQ(data.str(), "version=\"1.0\" encoding=\"UTF-8\"");
    // Written out, the declaration and the root are each followed by a newline.
    EXPECT_EQ(Xml(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n");

    // Changing the instruction's data changes the declaration that is written.
    ASSERT_EQ(declaration->put_data(BStr("version=\"1.0\" encoding=\"ISO-8859-1\"")), S_OK);
    EXPECT_EQ(Xml(document), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a/>\n");
}

TEST(XmlDeclaration, DocumentWithoutDeclarationWritesNone)
{
    auto document = Parse("<a/>");
    EXPECT_EQ(Xml(document), "<a/>\n");
}

TEST(XmlDeclaration, InsertedDeclarationActsAsTheDeclarationOnlyInFront)
{
    auto document = Parse("<a/>");
    ComPtr<IXMLDOMProcessingInstruction> declaration;
    ASSERT_EQ(document->createProcessingInstruction(BStr("xml"), BStr("version=\"1.0\""), declaration.put()),
              S_OK);
    ComPtr<IXMLDOMNode> asNode(declaration.get());

    // A declaration may not come after the root element, so appending it fails and leaves error
    // info.
    EXPECT_EQ(document->appendChild(asNode.get(), nullptr), E_FAIL);  // not in front
    EXPECT_FALSE(error_info::Take().empty());
    ComPtr<IXMLDOMNode> root(Root(document).get());
    ASSERT_EQ(document->insertBefore(asNode.get(), NodeVariant(root), nullptr), S_OK);
    EXPECT_EQ(Xml(document), "<?xml version=\"1.0\"?>\n<a/>\n");

    ComPtr<IXMLDOMProcessingInstruction> second;
    document->createProcessingInstruction(BStr("xml"), BStr("version=\"1.0\""), second.put());
    ComPtr<IXMLDOMNode> first;
    document->get_firstChild(first.put());
    // A second declaration placed in front of the first is refused, and the document stays
    // unchanged.
    EXPECT_EQ(document->insertBefore(second.get(), NodeVariant(first), nullptr), E_FAIL);
    EXPECT_EQ(Xml(document), "<?xml version=\"1.0\"?>\n<a/>\n");
}
