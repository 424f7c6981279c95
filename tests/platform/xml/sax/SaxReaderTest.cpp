/*
 * Drives the SAX reader with a Recorder that acts as both content handler and error handler and
 * turns each callback into a line of text, so tests can compare whole event sequences. Two
 * parameterised suites cover well-formed documents, with the namespace features set as each case
 * asks, and malformed input, checking the failure code and the error-handler calls. The remaining
 * tests cover entity handling and expansion limits, input given as strings, bytes, streams, DOM
 * documents and file URLs, declared encodings, handler failure, attribute lookups, and the feature
 * and handler accessors.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/CMemoryStream.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/sax/ISAXAttributes.h"
#include "platform/xml/sax/ISAXContentHandler.h"
#include "platform/xml/sax/ISAXDTDHandler.h"
#include "platform/xml/sax/ISAXEntityResolver.h"
#include "platform/xml/sax/ISAXErrorHandler.h"
#include "platform/xml/sax/ISAXXMLReader.h"
#include "tests/TemporaryFolder.h"

namespace {

constexpr const char* kNamespaces = "http://xml.org/sax/features/namespaces";
constexpr const char* kNamespacePrefixes = "http://xml.org/sax/features/namespace-prefixes";

// Writes every content event as a line (adjacent text joined into one) and
// every problem as a line of its own list.
class Recorder final : public ComObject<ISAXContentHandler, ISAXErrorHandler> {
public:
    // One entry per content callback, in arrival order, start-document and end-document included.
    std::vector<std::string> events;
    std::vector<std::string> problems;
    // Runs parallel to problems, holding the line number reported with each one.
    std::vector<long> problemLines;
    // The attributes objects of the elements, kept past their elements when
    // asked for; otherwise the reader may reuse one object for them all.
    bool keepAttributes = false;
    std::vector<ComPtr<ISAXAttributes>> keptAttributes;
    std::string failOnElement;  // startElement of this qName answers E_ABORT

    HRESULT startDocument() override { return add("start-document"); }
    HRESULT endDocument() override { return add("end-document"); }
    HRESULT startPrefixMapping(const BStr& prefix, const BStr& uri) override
    {
        return add("prefix " + prefix.str() + "=" + uri.str());
    }
    HRESULT endPrefixMapping(const BStr& prefix) override { return add("end-prefix " + prefix.str()); }
    HRESULT startElement(const BStr& uri, const BStr& localName, const BStr& qName,
                         ISAXAttributes* attributes) override
    {
        // Holding a reference here is what lets a test read these attribute objects after the
        // parse.
        if (keepAttributes) keptAttributes.emplace_back(attributes);
        add("start {" + uri.str() + "}" + localName.str() + " " + qName.str() + AttributeText(attributes));
        // Returning E_ABORT here lets a test make the handler refuse one chosen element.
        return qName.str() == failOnElement ? E_ABORT : S_OK;
    }
    HRESULT endElement(const BStr& uri, const BStr& localName, const BStr& qName) override
    {
        return add("end {" + uri.str() + "}" + localName.str() + " " + qName.str());
    }
    HRESULT characters(const BStr& text) override { return addText("text ", text.str()); }
    HRESULT ignorableWhitespace(const BStr& text) override { return addText("whitespace ", text.str()); }
    HRESULT processingInstruction(const BStr& target, const BStr& data) override
    {
        return add("pi " + target.str() + " " + data.str());
    }
    HRESULT skippedEntity(const BStr& name) override { return add("skipped " + name.str()); }

    // Each problem callback only records it and returns S_OK, so whether parsing goes on is up to
    // the reader.
    HRESULT error(long line, long, const BStr& message, HRESULT) override
    {
        return problem("error", line, message);
    }
    HRESULT fatalError(long line, long, const BStr& message, HRESULT) override
    {
        return problem("fatal", line, message);
    }
    HRESULT ignorableWarning(long line, long, const BStr& message, HRESULT) override
    {
        return problem("warning", line, message);
    }

    // Sums the full length of the text events, including their 5-character "text " prefix. The
    // expansion test counts on this, adding 5 per event.
    std::size_t textLength() const
    {
        std::size_t length = 0;
        for (const std::string& event : events)
            if (event.rfind("text ", 0) == 0) length += event.size();
        return length;
    }

private:
    // Each attribute is written as " @{uri}local qName=value", in the order the reader reports
    // them.
    static std::string AttributeText(ISAXAttributes* attributes)
    {
        int length = 0;
        EXPECT_EQ(attributes->getLength(&length), S_OK);
        std::string text;
        for (int i = 0; i < length; ++i) {
            BStr uri, localName, qName, value;
            attributes->getURI(i, &uri);
            attributes->getLocalName(i, &localName);
            attributes->getQName(i, &qName);
            attributes->getValue(i, &value);
            text += " @{" + uri.str() + "}" + localName.str() + " " + qName.str() + "=" + value.str();
        }
        return text;
    }

    HRESULT add(std::string line)
    {
        events.push_back(std::move(line));
        return S_OK;
    }
    // Consecutive characters or whitespace callbacks merge into the previous line of the same
    // kind, so the expectations do not depend on how the reader splits text into calls.
    HRESULT addText(const std::string& kind, const std::string& text)
    {
        if (!events.empty() && events.back().rfind(kind, 0) == 0) {
            events.back() += text;
            return S_OK;
        }
        return add(kind + text);
    }
    // Every problem must carry a non-empty message.
    HRESULT problem(const std::string& kind, long line, const BStr& message)
    {
        EXPECT_FALSE(message.isEmpty());
        problems.push_back(kind);
        problemLines.push_back(line);
        return S_OK;
    }
};

// The recorder is set as both handlers. If creation fails, the reader comes back null, and each
// caller asserts on that.
ComPtr<ISAXXMLReader> NewReader(const ComPtr<Recorder>& recorder)
{
    ComPtr<ISAXXMLReader> reader;
    EXPECT_EQ(CreateInstance("Msxml2.SAXXMLReader", reader), S_OK);
    if (!reader) return reader;
    EXPECT_EQ(reader->putContentHandler(recorder.get()), S_OK);
    EXPECT_EQ(reader->putErrorHandler(recorder.get()), S_OK);
    return reader;
}

// Passes the text as a byte array. Unlike a string variant, bytes are decoded by the encoding they
// declare.
Variant BytesOf(const std::string& text)
{
    return Variant::Bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// UTF-16 with a byte order mark, from ASCII and two-byte characters given as
// UTF-16 code units.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    // Starts with the byte order mark, then writes each unit's two bytes in the chosen order. For
    // example, unit 0x20AC becomes 0x20 0xAC big-endian and 0xAC 0x20 little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

struct EventCase {
    const char* name;
    std::string document;
    // Both flags are applied to the reader for each case. Most cases keep the defaults, prefixes
    // off and namespaces on.
    std::vector<std::string> events;  // between start-document and end-document
    bool namespacePrefixes = false;
    bool namespaces = true;
};

class SaxReaderEvents : public testing::TestWithParam<EventCase> {};

TEST_P(SaxReaderEvents, ReportsTheDocument)
{
    const EventCase& test = GetParam();
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->putFeature(kNamespacePrefixes, ToVariantBool(test.namespacePrefixes)), S_OK);
    ASSERT_EQ(reader->putFeature(kNamespaces, ToVariantBool(test.namespaces)), S_OK);
    EXPECT_EQ(reader->parse(Variant(test.document)), S_OK) << error_info::Take();
    std::vector<std::string> expected{"start-document"};
    expected.insert(expected.end(), test.events.begin(), test.events.end());
    expected.push_back("end-document");
    EXPECT_EQ(recorder->events, expected);
    // No problem may be reported for these well-formed documents.
    EXPECT_TRUE(recorder->problems.empty()) << recorder->problems.front();
}

// With namespace-prefixes on, declarations appear as attributes ahead of the others, with no URI.
// With namespaces off, there are no prefix events and non-declaration names carry only a qualified
// name. An undeclared entity in content is reported as skipped, but in an attribute value it stays
// as written.
const EventCase kEventCases[] = {
    {"AttributesInOrder",
     "<a z=\"1\" b=\"2\" m='3'>hi</a>",
     {"start {}a a @{}z z=1 @{}b b=2 @{}m m=3", "text hi", "end {}a a"}},
    {"NamespacesAndPrefixes",
     "<p:r xmlns:p=\"urn:p\" xmlns=\"urn:d\"><c/><p:c/></p:r>",
     {"prefix p=urn:p", "prefix =urn:d", "start {urn:p}r p:r", "start {urn:d}c c", "end {urn:d}c c",
      "start {urn:p}c p:c", "end {urn:p}c p:c", "end {urn:p}r p:r", "end-prefix p", "end-prefix "}},
    {"PrefixedAttributes",
     "<r xmlns:q=\"urn:q\" q:a=\"1\" b=\"2\"/>",
     {"prefix q=urn:q", "start {}r r @{urn:q}a q:a=1 @{}b b=2", "end {}r r", "end-prefix q"}},
    {"DeclarationsAmongAttributes",
     "<r a=\"1\" xmlns:q=\"urn:q\" xmlns=\"urn:d\" q:b=\"2\"/>",
     {"prefix q=urn:q", "prefix =urn:d",
      "start {urn:d}r r @{}q xmlns:q=urn:q @{}xmlns xmlns=urn:d @{}a a=1 @{urn:q}b q:b=2", "end {urn:d}r r",
      "end-prefix q", "end-prefix "},
     true},
    {"NamespacesOff",
     "<p:r xmlns:p=\"urn:p\" p:a=\"1\"/>",
     {"start {} p:r @{}p xmlns:p=urn:p @{} p:a=1", "end {} p:r"},
     false,
     false},
    {"CdataAndReferencesAsCharacters",
     "<a>x<![CDATA[<y> & z]]>&#65;&#x42;&amp;&lt;&gt;&quot;&apos;</a>",
     {"start {}a a", "text x<y> & zAB&<>\"'", "end {}a a"}},
    {"ReferencesInAttributeValues",
     "<a v=\"x&#38;y&amp;z&#x41;&lt;\"/>",
     {"start {}a a @{}v v=x&y&zA<", "end {}a a"}},
    {"ProcessingInstructionsButNotTheDeclaration",
     "<?xml version=\"1.0\"?><?go now?><a><?t d e?></a>",
     {"pi go now", "start {}a a", "pi t d e", "end {}a a"}},
    {"NoCommentsOrDoctype", "<!DOCTYPE a><!-- c --><a><!--x-->t</a>", {"start {}a a", "text t", "end {}a a"}},
    {"UndeclaredEntitySkipped",
     "<p>a&nbsp;b</p>",
     {"start {}p p", "text a", "skipped nbsp", "text b", "end {}p p"}},
    {"UndeclaredEntityInAnAttributeValueStaysInTheValue",
     "<p title=\"a&nbsp;b\">x&nbsp;</p>",
     {"start {}p p @{}title title=a&nbsp;b", "text x", "skipped nbsp", "end {}p p"}},
    {"DeclaredAndUndeclaredEntitiesInOneAttributeValue",
     "<!DOCTYPE p [<!ENTITY e \"E&u;\">]><p t=\"&e;&v;&#38;&amp;\"/>",
     {"start {}p p @{}t t=E&u;&v;&&", "end {}p p"}},
    {"InternalEntityExpanded",
     "<!DOCTYPE a [<!ENTITY co \"Co &#38;#38; Ltd\">]><a t=\"&co;\">&co;</a>",
     {"start {}a a @{}t t=Co & Ltd", "text Co & Ltd", "end {}a a"}},
    {"ExternalEntitySkipped",
     "<!DOCTYPE a [<!ENTITY ext SYSTEM \"http://127.0.0.1:9/ext.xml\">]><a>[&ext;]</a>",
     {"start {}a a", "text [", "skipped ext", "text ]", "end {}a a"}},
    {"WhitespaceBetweenElements",
     "<a>\n <b/> </a>",
     {"start {}a a", "text \n ", "start {}b b", "end {}b b", "text  ", "end {}a a"}},
    {"EncodingDeclarationOfTextIgnored",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>",
     {"start {}a a", "text \xC3\xA9", "end {}a a"}},
};

// The name generator labels each instance after its case, so a failure shows which document broke.
INSTANTIATE_TEST_SUITE_P(Documents, SaxReaderEvents, testing::ValuesIn(kEventCases),
                         [](const testing::TestParamInfo<EventCase>& info) { return info.param.name; });

struct BadCase {
    const char* name;
    std::string bytes;
};

class SaxReaderBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(SaxReaderBadInput, FailsThroughTheErrorHandler)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    error_info::Clear();
    HRESULT hr = reader->parse(BytesOf(GetParam().bytes));
    // Only the upper 16 bits are compared, so any code in the 0xC00C range passes.
    EXPECT_EQ(static_cast<std::uint32_t>(hr) & 0xFFFF0000u, 0xC00C0000u);
    EXPECT_FALSE(error_info::Take().empty());
    EXPECT_FALSE(recorder->problems.empty());
}

const BadCase kBadCases[] = {
    {"MismatchedTags", "<a><b></a>"},
    {"Truncated", "<a><b>text"},
    {"TruncatedInTag", "<a><b x=\"1"},
    {"UndefinedPrefix", "<p:a/>"},
    {"TwoRoots", "<a/><b/>"},
    {"BinaryJunk", std::string("\x00\x01\xFF\xFE\x80\x9F<\x00\x1B\xC3(", 11)},
    {"NotXml", "%PDF-1.4 \x8F\x8E\x8D junk"},
    {"EntityLoop", "<!DOCTYPE a [<!ENTITY x \"&y;\"><!ENTITY y \"&x;\">]><a>&x;</a>"},
};

INSTANTIATE_TEST_SUITE_P(Documents, SaxReaderBadInput, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// The external DTD is named but not fetched. Entities it would define are reported as skipped, and
// the parse still succeeds with no problems.
TEST(SaxReader, SkipsEntitiesOfAnUnreadExternalSubset)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    EXPECT_EQ(
        reader->parse(Variant("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                              "\"http://127.0.0.1:9/xhtml1-strict.dtd\">"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\"><p>a&nbsp;b&copy;</p></html>")),
        S_OK);
    std::vector<std::string> expected{"start-document",
                                      "prefix =http://www.w3.org/1999/xhtml",
                                      "start {http://www.w3.org/1999/xhtml}html html",
                                      "start {http://www.w3.org/1999/xhtml}p p",
                                      "text a",
                                      "skipped nbsp",
                                      "text b",
                                      "skipped copy",
                                      "end {http://www.w3.org/1999/xhtml}p p",
                                      "end {http://www.w3.org/1999/xhtml}html html",
                                      "end-prefix ",
                                      "end-document"};
    EXPECT_EQ(recorder->events, expected);
    EXPECT_TRUE(recorder->problems.empty());
}

TEST(SaxReader, EmptyInputFails)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(FAILED(reader->parse(Variant(""))));
    EXPECT_TRUE(FAILED(reader->parse(BytesOf(""))));
}

TEST(SaxReader, RecoversAndGoesOnAfterAnError)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(FAILED(reader->parse(Variant("<a>\n<b></c>\n<d/></a>"))));
    ASSERT_FALSE(recorder->problems.empty());
    EXPECT_EQ(recorder->problemLines.front(), 2);
    EXPECT_NE(std::find(recorder->events.begin(), recorder->events.end(), "start {}d d"),
              recorder->events.end());
}

TEST(SaxReader, EntityBombStaysBounded)
{
    // Each of ten levels references the one below it ten times, so a10 would expand to 10^10
    // copies of the 18-character a0. The test asks only that the parse fails with under 20 million
    // characters of text delivered.
    std::string bomb = "<!DOCTYPE b [<!ENTITY a0 \"laughing laughing \">";
    for (int level = 1; level <= 10; ++level) {
        std::string previous = "&a" + std::to_string(level - 1) + ";";
        std::string tenTimes;
        for (int i = 0; i < 10; ++i) tenTimes += previous;
        bomb += "<!ENTITY a" + std::to_string(level) + " \"" + tenTimes + "\">";
    }
    bomb += "]><b>&a10;</b>";
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(FAILED(reader->parse(Variant(bomb))));
    EXPECT_FALSE(recorder->problems.empty());
    EXPECT_LT(recorder->textLength(), 20'000'000u);
}

// Documents of about the same size whose references expand to a little or
// to very much, in content and in attribute values.
TEST(SaxReader, EntityExpansionIsBoundedByTheInput)
{
    const struct {
        std::size_t entityBytes, references;
        bool read;
    } cases[]{{1024, 100, true}, {100 * 1024, 10, true}, {100 * 1024, 200, false}, {1024, 5000, false}};
    for (const auto& test : cases) {
        std::string text = "<!DOCTYPE r [<!ENTITY big '" + std::string(test.entityBytes, 'b') + "'>]><r>";
        // References alternate between an attribute value and content, so half of them produce
        // text events.
        for (std::size_t i = 0; i < test.references; ++i) text += i % 2 ? "&big;" : "<i a='&big;'/>";
        text += "</r>";
        auto recorder = MakeObject<Recorder>();
        ComPtr<ISAXXMLReader> reader = NewReader(recorder);
        ASSERT_TRUE(reader);
        HRESULT hr = reader->parse(Variant(text));
        std::string reason = error_info::Take();
        if (test.read) {
            EXPECT_EQ(hr, S_OK) << reason;
            // Each content reference becomes its own text event of entityBytes characters plus the
            // 5-character prefix. For the first case that is 50 × (1024 + 5) = 51450.
            EXPECT_EQ(recorder->textLength(), (test.references / 2) * (test.entityBytes + 5));
            continue;
        }
        EXPECT_TRUE(FAILED(hr));
        // A refusal must show this phrase in the error information and reach the handler as a
        // fatal error.
        EXPECT_NE(reason.find("it is refused as an entity bomb"), std::string::npos) << reason;
        EXPECT_EQ(recorder->problems.front(), "fatal");
        EXPECT_LT(recorder->textLength(), 2'000'000u);
    }
}

TEST(SaxReader, ExternalEntityIsNotRead)
{
    TemporaryFolder folder("vqsax");
    std::string path = folder.write("secret", "SECRET-CONTENT");
    std::string document = "<!DOCTYPE a [<!ENTITY ext SYSTEM \"file://" + path +
                           "\"><!ENTITY % pe SYSTEM \"file://" + path + "\"> %pe;]><a>&ext;</a>";
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    // Even with external general entities switched on, neither the general entity file nor the
    // parameter entity file is read, and ext is reported as skipped.
    ASSERT_EQ(reader->putFeature("http://xml.org/sax/features/external-general-entities", VARIANT_TRUE),
              S_OK);
    reader->parse(Variant(document));
    std::remove(path.c_str());
    for (const std::string& event : recorder->events)
        EXPECT_EQ(event.find("SECRET"), std::string::npos) << event;
    EXPECT_NE(std::find(recorder->events.begin(), recorder->events.end(), "skipped ext"),
              recorder->events.end());
}

TEST(SaxReader, ReadsUtf16BytesWithByteOrderMark)
{
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a t=\"\u00e9\">\u00e9\u20ac</a>";
    for (bool bigEndian : {false, true}) {
        auto recorder = MakeObject<Recorder>();
        ComPtr<ISAXXMLReader> reader = NewReader(recorder);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->parse(BytesOf(Utf16(text, bigEndian))), S_OK) << error_info::Take();
        std::vector<std::string> expected{"start-document", "start {}a a @{}t t=\xC3\xA9",
                                          "text \xC3\xA9\xE2\x82\xAC", "end {}a a", "end-document"};
        EXPECT_EQ(recorder->events, expected) << bigEndian;
    }
}

TEST(SaxReader, ReadsBytesInTheDeclaredEncoding)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->parse(BytesOf("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>")), S_OK);
    // Index 2 comes after start-document and the start of a. The single ISO-8859-1 byte arrives as
    // UTF-8 text.
    EXPECT_EQ(recorder->events.at(2), "text \xC3\xA9");
}

TEST(SaxReader, ParsesADomDocument)
{
    ComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(CreateInstance("Msxml2.DOMDocument.4.0", document), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->loadXML(BStr("<a x=\"1\"><b>t</b></a>"), &loaded), S_OK);
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    // A DOM document passed as IUnknown is walked as a source of events, not parsed as text.
    EXPECT_EQ(reader->parse(Variant(ComPtr<IUnknown>(document.query<IUnknown>()))), S_OK);
    std::vector<std::string> expected{
        "start-document", "start {}a a @{}x x=1", "start {}b b", "text t", "end {}b b",
        "end {}a a",      "end-document"};
    EXPECT_EQ(recorder->events, expected);
}

TEST(SaxReader, RefusesOtherInput)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->parse(Variant()), E_INVALIDARG);
    EXPECT_EQ(reader->parse(Variant(std::int32_t{5})), E_INVALIDARG);
    // An object that is neither a stream nor a document (here the recorder itself) is refused like
    // an empty or integer variant, and no event is sent.
    EXPECT_EQ(reader->parse(Variant(ComPtr<IUnknown>(recorder->canonicalUnknown()))), E_INVALIDARG);
    EXPECT_TRUE(recorder->events.empty());
}

TEST(SaxReader, ParsesALocalUrl)
{
    TemporaryFolder folder("vqsax");
    std::string path = folder.write("local.xml", "<a>file</a>");
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->parseURL(BStr("file://" + path)), S_OK);
    std::remove(path.c_str());
    EXPECT_EQ(recorder->events.at(2), "text file");
    // Once the file is deleted, parsing the same URL fails.
    EXPECT_TRUE(FAILED(reader->parseURL(BStr("file://" + path))));
}

TEST(SaxReader, ParsesAStreamFromItsPosition)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    ComPtr<IStream> stream = MakeObject<CMemoryStream>(std::string("skipped<a v='1&amp;2'>t</a>"));
    // The reader starts at the stream's current position, so the seven bytes of "skipped" are
    // never parsed.
    ASSERT_EQ(stream->Seek(7, SEEK_ORIGIN_SET, nullptr), S_OK);
    EXPECT_EQ(reader->parse(Variant(ComPtr<IUnknown>(stream))), S_OK) << error_info::Take();
    std::vector<std::string> expected{"start-document", "start {}a a @{}v v=1&2", "text t", "end {}a a",
                                      "end-document"};
    EXPECT_EQ(recorder->events, expected);
}

// A stream whose reads fail once `readable` bytes have been read.
class BrokenStream final : public ComObject<IStream> {
public:
    BrokenStream(std::string bytes, std::size_t readable) : bytes_(std::move(bytes)), readable_(readable) {}

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override
    {
        // Once readable_ bytes are used up, every later read fails instead of reporting the end of
        // the stream.
        if (position_ >= readable_) return STG_E_INVALIDFUNCTION;
        // Never hands out more than readable_ bytes in total. With 6 readable, the reader gets
        // "<a><b/" and then the error.
        const std::size_t count = std::min<std::size_t>(size, readable_ - position_);
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        *read = static_cast<ULONG>(count);
        return S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Seek(std::int64_t, std::uint32_t, std::uint64_t*) override { return E_NOTIMPL; }
    HRESULT SetSize(std::uint64_t) override { return E_NOTIMPL; }
    HRESULT GetSize(std::uint64_t*) override { return E_NOTIMPL; }

private:
    std::string bytes_;
    std::size_t readable_;
    std::size_t position_ = 0;
};

TEST(SaxReader, AStreamThatFailsFailsTheParse)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    ComPtr<IStream> stream = MakeObject<BrokenStream>("<a><b/><c/></a>", 6);
    // parse returns the stream's own error code, after sending the events for the bytes read so
    // far.
    EXPECT_EQ(reader->parse(Variant(ComPtr<IUnknown>(stream))), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(recorder->events.at(1), "start {}a a");
}

TEST(SaxReader, HandlerFailureStopsTheParse)
{
    auto recorder = MakeObject<Recorder>();
    recorder->failOnElement = "b";
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    // The handler's E_ABORT becomes the result of parse. No event follows the refused element, not
    // even end-document.
    EXPECT_EQ(reader->parse(Variant("<a><b/><c/></a>")), E_ABORT);
    std::vector<std::string> expected{"start-document", "start {}a a", "start {}b b"};
    EXPECT_EQ(recorder->events, expected);
}

TEST(SaxReader, ParsesWithoutHandlers)
{
    ComPtr<ISAXXMLReader> reader;
    // Parsing works with the versioned name and no handlers set, and a malformed document still
    // fails.
    ASSERT_EQ(CreateInstance("Msxml2.SAXXMLReader.4.0", reader), S_OK);
    EXPECT_EQ(reader->parse(Variant("<a/>")), S_OK);
    EXPECT_TRUE(FAILED(reader->parse(Variant("<a>"))));
}

TEST(SaxReader, AttributeLookups)
{
    auto recorder = MakeObject<Recorder>();
    recorder->keepAttributes = true;
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    // The later elements' attributes leave the first element's alone.
    ASSERT_EQ(reader->parse(Variant("<r xmlns:q=\"urn:q\" a=\"1\" q:b=\"2\"><s a=\"9&amp;\"/><t/></r>")),
              S_OK);
    // One attributes object per element, all kept because keepAttributes is set.
    ASSERT_EQ(recorder->keptAttributes.size(), 3u);
    ComPtr<ISAXAttributes> attributes = recorder->keptAttributes.front();
    int index = -2;
    // Indices follow document order, so q:b is the second attribute. A lookup by the unprefixed
    // name b fails and sets the index to -1.
    EXPECT_EQ(attributes->getIndexFromQName(BStr("q:b"), &index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(attributes->getIndexFromName(BStr("urn:q"), BStr("b"), &index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(attributes->getIndexFromQName(BStr("b"), &index), E_INVALIDARG);
    EXPECT_EQ(index, -1);
    BStr value;
    EXPECT_EQ(attributes->getValueFromQName(BStr("a"), &value), S_OK);
    EXPECT_EQ(value.str(), "1");
    EXPECT_EQ(attributes->getValueFromName(BStr("urn:q"), BStr("b"), &value), S_OK);
    EXPECT_EQ(value.str(), "2");
    EXPECT_EQ(attributes->getValueFromQName(BStr("zz"), &value), E_INVALIDARG);
    // For two attributes, both 2 and -1 are out of range.
    EXPECT_EQ(attributes->getValue(2, &value), E_INVALIDARG);
    EXPECT_EQ(attributes->getQName(-1, &value), E_INVALIDARG);
    // The second element's attributes are its own, with the reference already expanded.
    EXPECT_EQ(recorder->keptAttributes[1]->getValue(0, &value), S_OK);
    EXPECT_EQ(value.str(), "9&");
    int length = -1;
    EXPECT_EQ(recorder->keptAttributes[2]->getLength(&length), S_OK);
    EXPECT_EQ(length, 0);
}

TEST(SaxReader, FeaturesAreAcceptedAndRemembered)
{
    ComPtr<ISAXXMLReader> reader;
    ASSERT_EQ(CreateInstance("Msxml2.SAXXMLReader", reader), S_OK);
    const char* names[] = {"exhaustive-errors",
                           "http://xml.org/sax/features/external-general-entities",
                           "http://xml.org/sax/features/external-parameter-entities",
                           "http://xml.org/sax/features/lexical-handler/parameter-entities",
                           kNamespaces,
                           kNamespacePrefixes,
                           "preserve-system-identifiers",
                           "schema-validation",
                           "server-http-request"};
    for (const char* name : names) {
        for (VARIANT_BOOL value : {VARIANT_TRUE, VARIANT_FALSE}) {
            EXPECT_EQ(reader->putFeature(BStr(name), value), S_OK) << name;
            // Starts at 1 so that the value compared must come from getFeature.
            VARIANT_BOOL read = 1;
            EXPECT_EQ(reader->getFeature(BStr(name), &read), S_OK) << name;
            EXPECT_EQ(read, value) << name;
        }
    }
    // Unknown features give E_INVALIDARG, while unknown properties give E_NOTIMPL.
    VARIANT_BOOL read = VARIANT_FALSE;
    EXPECT_EQ(reader->getFeature(BStr(kNamespaces), &read), S_OK);
    EXPECT_EQ(reader->putFeature(BStr("no-such-feature"), VARIANT_TRUE), E_INVALIDARG);
    EXPECT_EQ(reader->getFeature(BStr("no-such-feature"), &read), E_INVALIDARG);
    Variant property;
    EXPECT_EQ(reader->getProperty(BStr("no-such-property"), &property), E_NOTIMPL);
    EXPECT_EQ(reader->putProperty(BStr("no-such-property"), Variant(true)), E_NOTIMPL);
}

TEST(SaxReader, HandlersAreKept)
{
    auto recorder = MakeObject<Recorder>();
    ComPtr<ISAXXMLReader> reader = NewReader(recorder);
    ASSERT_TRUE(reader);
    ComPtr<ISAXContentHandler> content;
    EXPECT_EQ(reader->getContentHandler(content.put()), S_OK);
    EXPECT_EQ(content.get(), static_cast<ISAXContentHandler*>(recorder.get()));
    ComPtr<ISAXDTDHandler> dtd;
    // A handler that was never set reads back as S_FALSE, and setting a handler to null is
    // accepted.
    EXPECT_EQ(reader->getDTDHandler(dtd.put()), S_FALSE);
    EXPECT_EQ(reader->putDTDHandler(nullptr), S_OK);
    ComPtr<ISAXEntityResolver> resolver;
    EXPECT_EQ(reader->putEntityResolver(nullptr), S_OK);
    EXPECT_EQ(reader->getEntityResolver(resolver.put()), S_FALSE);
    EXPECT_EQ(reader->putContentHandler(nullptr), S_OK);
    // Clearing the content handler makes its getter return S_FALSE with a null pointer.
    EXPECT_EQ(reader->getContentHandler(content.put()), S_FALSE);
    EXPECT_FALSE(content);
}

}  // namespace
