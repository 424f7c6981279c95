#include "pagefilter/transcoder/CTranscoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "pagefilter/css/CssRewriter.h"
#include "pagefilter/settings/FilterSettings.h"
#include "platform/com/CMemoryStream.h"
#include "platform/com/ClassTable.h"
#include "platform/com/Variant.h"
#include "platform/text/AsciiCase.h"
#include "platform/xml/sax/ISAXAttributes.h"
#include "platform/xml/sax/ISAXXMLReader.h"

namespace {

constexpr std::string_view kXForms = "http://www.w3.org/2002/xforms";
constexpr std::string_view kXhtml = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kEvents = "http://www.w3.org/2001/xml-events";
constexpr std::string_view kSchema = "http://www.w3.org/2001/XMLSchema";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPrefixDeclaration = "xmlns:xforms";
constexpr std::string_view kAddedDeclaration = " xmlns:xforms=\"http://www.w3.org/2002/xforms\"";
// Imports the behaviours of the "xforms" prefix.
constexpr std::string_view kImport = "<?IMPORT namespace=\"XFORMS\" implementation=\"#default#vqforms\"?>";

struct Feature {
    const char* name;
    bool value;
};

// Well-formedness only: nothing outside the page is fetched, and a schema
// the page names is neither loaded nor checked. Namespace declarations
// arrive among the attributes, so that they are written out.
constexpr std::array<Feature, 9> kFeatures{{
    {"exhaustive-errors", true},
    {"http://xml.org/sax/features/external-general-entities", false},
    {"http://xml.org/sax/features/external-parameter-entities", false},
    {"http://xml.org/sax/features/lexical-handler/parameter-entities", false},
    {"http://xml.org/sax/features/namespaces", true},
    {"http://xml.org/sax/features/namespace-prefixes", true},
    {"preserve-system-identifiers", true},
    {"schema-validation", false},
    {"server-http-request", false},
}};

// HTML elements whose text the browser reads raw, up to their end tag.
bool IsRawTextElement(std::string_view localName)
{
    return localName == "script" || localName == "style";
}

// HTML elements that ignore "/>" and read everything up to their end tag,
// so that an empty one must be written with its end tag.
bool NeedsEndTag(std::string_view localName)
{
    return IsRawTextElement(localName) || localName == "textarea" || localName == "title";
}

// Room for the page and the little the transcoder adds, within reason for
// a stream that claims more than a page can be.
std::size_t ExpectedOutputSize(IStream& in)
{
    constexpr std::uint64_t kMostReserved = 256 * 1024 * 1024;
    std::uint64_t size = 0;
    if (FAILED(in.GetSize(&size))) return 0;
    return static_cast<std::size_t>(std::min(size + size / 8 + 1024, kMostReserved));
}

}  // namespace

enum class CTranscoder::Namespace : unsigned char { None, Xhtml, XForms, Events, Schema, Other };

namespace {

using Namespace = CTranscoder::Namespace;

// Told apart by length first: the four namespaces have different lengths.
Namespace NamespaceOf(std::string_view uri)
{
    switch (uri.size()) {
        case 0:
            return Namespace::None;
        case kXhtml.size():
            return uri == kXhtml ? Namespace::Xhtml : Namespace::Other;
        case kXForms.size():
            return uri == kXForms ? Namespace::XForms : Namespace::Other;
        case kEvents.size():
            return uri == kEvents ? Namespace::Events : Namespace::Other;
        case kSchema.size():
            return uri == kSchema ? Namespace::Schema : Namespace::Other;
        default:
            return Namespace::Other;
    }
}

// An element the browser lays out as HTML: XHTML, or no namespace at all.
bool IsHtml(Namespace space)
{
    return space == Namespace::None || space == Namespace::Xhtml;
}

bool IsInstance(Namespace space, std::string_view localName)
{
    return space == Namespace::XForms && localName == "instance";
}

// The page's own head: the HTML head element that is a child of the root
// (depth 2), not an element of that name in instance data or elsewhere.
bool IsPageHead(Namespace space, std::string_view localName, int depth, int instanceDepth)
{
    return depth == 2 && instanceDepth == 0 && IsHtml(space) &&
           AsciiCase::equalIgnoringCase(localName, "head");
}

bool IsSchemaRoot(Namespace space, std::string_view localName, int instanceDepth)
{
    return space == Namespace::Schema && localName == "schema" && instanceDepth == 0;
}

}  // namespace

HRESULT CTranscoder::Rewrite(IStream* in, ULONG, IStream** out)
{
    if (!in) return E_POINTER;
    // The reader, its features and the handlers.
    ComPtr<ISAXXMLReader> reader;
    if (FAILED(CreateInstance("Msxml2.SAXXMLReader", reader)) || FAILED(prepareReader(*reader)))
        return S_FALSE;
    // The page, read once and written once: the text gathered becomes the
    // output stream's bytes.
    output_.begin(ExpectedOutputSize(*in));
    error_ = false;
    HRESULT parsed = parse(*reader, *in);
    std::string html = output_.take();
    // A page with any error is not handed out, not even in part.
    if (FAILED(parsed) || error_) return S_FALSE;
    if (!out) return E_POINTER;
    *out = MakeObject<CMemoryStream>(std::move(html)).detach();
    return S_OK;
}

HRESULT CTranscoder::put_Inject(VARIANT_BOOL inject)
{
    inject_ = inject == VARIANT_TRUE;
    return S_OK;
}

HRESULT CTranscoder::prepareReader(ISAXXMLReader& reader)
{
    for (const Feature& feature : kFeatures) {
        HRESULT hr = reader.putFeature(feature.name, ToVariantBool(feature.value));
        if (FAILED(hr)) return hr;
    }
    for (HRESULT hr : {reader.putContentHandler(this), reader.putErrorHandler(this),
                       reader.putDTDHandler(this), reader.putEntityResolver(this)})
        if (FAILED(hr)) return hr;
    return S_OK;
}

HRESULT CTranscoder::parse(ISAXXMLReader& reader, IStream& in)
{
    HRESULT hr = in.Seek(0, SEEK_ORIGIN_SET, nullptr);
    return FAILED(hr) ? hr : reader.parse(Variant(ComPtr<IUnknown>(&in)));
}

// The state of the page before; the inject setting is the object's own.
HRESULT CTranscoder::startDocument()
{
    startTagOpen_ = false;
    rootPending_ = true;
    collectStyle_ = false;
    inRawText_ = false;
    rootDeclaresPrefix_ = false;
    importWritten_ = false;
    wroteXFormsElement_ = false;
    rootStartTagEnd_.reset();
    instanceDepth_ = 0;
    depth_ = 0;
    styleText_.clear();
    output_.write(kByteOrderMark);
    return S_OK;
}

// A form without a head (an SVG document holding a form, say) gets the
// import right after its root start tag.
HRESULT CTranscoder::endDocument()
{
    if (inject_ && !importWritten_ && wroteXFormsElement_ && rootStartTagEnd_ &&
        output_.size() > *rootStartTagEnd_ && output_.charAt(*rootStartTagEnd_) == '>')
        output_.insert(*rootStartTagEnd_ + 1, kImport);
    return S_OK;
}

HRESULT CTranscoder::startPrefixMapping(const BStr&, const BStr&)
{
    return S_OK;
}

HRESULT CTranscoder::endPrefixMapping(const BStr&)
{
    return S_OK;
}

HRESULT CTranscoder::startElement(const BStr& uri, const BStr& localName, const BStr& qName,
                                  ISAXAttributes* attributes)
{
    const Namespace space = NamespaceOf(uri.view());
    if (startTagOpen_) output_.write('>');
    output_.write('<');
    writeStartName(space, localName.view(), qName.view());
    // The instance element itself is named as an XForms element; everything
    // inside it keeps its qualified names.
    if (IsInstance(space, localName.view())) ++instanceDepth_;
    if (instanceDepth_ == 0 && localName.view() == "style" && space == Namespace::Xhtml)
        collectStyle_ = filter_settings::IsOn(filter_settings::kRewriteCSS);
    HRESULT hr = writeAttributes(attributes);
    if (FAILED(hr)) return hr;
    if (rootPending_ && !rootDeclaresPrefix_) output_.write(kAddedDeclaration);
    if (rootPending_) rootStartTagEnd_ = output_.size();
    rootPending_ = false;
    ++depth_;
    startTagOpen_ = !(inject_ && IsPageHead(space, localName.view(), depth_, instanceDepth_));
    if (!startTagOpen_) {
        output_.write('>');
        output_.write(kImport);
        importWritten_ = true;
    }
    return S_OK;
}

HRESULT CTranscoder::endElement(const BStr& uri, const BStr& localName, const BStr& qName)
{
    const Namespace space = NamespaceOf(uri.view());
    --depth_;
    if (collectStyle_ && !startTagOpen_) writeStyleText();
    collectStyle_ = false;
    if (IsInstance(space, localName.view())) --instanceDepth_;
    if (startTagOpen_) {
        closeEmptyElement(space, localName.view());
        return S_OK;
    }
    output_.write("</");
    writeEndName(space, localName.view(), qName.view());
    output_.write('>');
    return S_OK;
}

HRESULT CTranscoder::characters(const BStr& text)
{
    closeStartTag();
    if (collectStyle_)
        styleText_ += text.view();
    else if (inRawText_)
        output_.writeRawText(text.view());
    else
        output_.writeText(text.view());
    return S_OK;
}

HRESULT CTranscoder::ignorableWhitespace(const BStr&)
{
    return S_OK;
}

HRESULT CTranscoder::processingInstruction(const BStr& target, const BStr& data)
{
    closeStartTag();
    output_.write("<?");
    output_.write(target.view());
    output_.write(' ');
    output_.writeText(data.view());
    output_.write("?>");
    return S_OK;
}

// The browser resolves the reference itself (a non-breaking space of the
// XHTML document type, for example). Inside a gathered style it stays in
// its place in the style text.
HRESULT CTranscoder::skippedEntity(const BStr& name)
{
    if (name.view() == "[dtd]") return S_OK;
    closeStartTag();
    std::string reference = "&" + name.str() + ";";
    if (collectStyle_)
        styleText_ += reference;
    else
        output_.write(reference);
    return S_OK;
}

// The parse goes on so that every problem is reported; the page is not
// handed out.
HRESULT CTranscoder::error(long, long, const BStr&, HRESULT)
{
    error_ = true;
    return S_OK;
}

HRESULT CTranscoder::fatalError(long, long, const BStr&, HRESULT)
{
    error_ = true;
    return S_OK;
}

HRESULT CTranscoder::ignorableWarning(long, long, const BStr&, HRESULT)
{
    return S_OK;
}

void CTranscoder::closeStartTag()
{
    if (!startTagOpen_) return;
    output_.write('>');
    startTagOpen_ = false;
}

// See the class comment for the names; the instance depth is the one
// outside the element.
void CTranscoder::writeStartName(Namespace space, std::string_view localName, std::string_view qName)
{
    if (space == Namespace::XForms && instanceDepth_ == 0) {
        wroteXFormsElement_ = true;
        output_.write("xforms:");
        return output_.write(localName);
    }
    if (!IsHtml(space) || instanceDepth_ > 0) {
        if (space == Namespace::Events && instanceDepth_ == 0 && localName == "listener") {
            wroteXFormsElement_ = true;
            return output_.write("xforms:listener");
        }
        if (IsSchemaRoot(space, localName, instanceDepth_)) output_.write("xforms:schema><");
        return output_.write(qName);
    }
    if (localName == "canvas") {
        wroteXFormsElement_ = true;
        return output_.write("xforms:canvas");
    }
    if (IsRawTextElement(localName)) inRawText_ = true;
    output_.write(localName);
}

// The same names as writeStartName, with the instance depth outside the
// element.
void CTranscoder::writeEndName(Namespace space, std::string_view localName, std::string_view qName)
{
    if (space == Namespace::XForms && instanceDepth_ == 0) {
        output_.write("xforms:");
        return output_.write(localName);
    }
    if (IsHtml(space) && instanceDepth_ == 0) {
        if (IsRawTextElement(localName)) inRawText_ = false;
        return output_.write(localName == "canvas" ? std::string_view("xforms:canvas") : localName);
    }
    if (space == Namespace::Events && instanceDepth_ == 0 && localName == "listener")
        return output_.write("xforms:listener");
    // An instance inside instance data: the engine turns the name back.
    if (space == Namespace::XForms && qName == "xforms:instance") return output_.write("ecnatsni:smrofx");
    output_.write(qName);
    if (IsSchemaRoot(space, localName, instanceDepth_)) output_.write("></xforms:schema");
}

// In the order the reader gives them; namespace declarations among them.
HRESULT CTranscoder::writeAttributes(ISAXAttributes* attributes)
{
    int count = 0;
    if (attributes) {
        HRESULT hr = attributes->getLength(&count);
        if (FAILED(hr)) return hr;
    }
    BStr qName, value;
    for (int index = 0; index < count; ++index) {
        HRESULT hr = attributes->getQName(index, &qName);
        if (SUCCEEDED(hr)) hr = attributes->getValue(index, &value);
        if (FAILED(hr)) return hr;
        if (rootPending_) noteRootDeclaration(qName.view(), value.view());
        output_.write(' ');
        output_.write(qName.view());
        output_.write("=\"");
        output_.writeAttributeValue(value.view());
        output_.write('"');
    }
    return S_OK;
}

// The root's own declaration of the prefix "xforms" replaces the one the
// transcoder adds. Bound to another namespace, the prefix cannot carry the
// behaviours, so the import is left out; a value that agrees with the
// XForms namespace as far as it goes counts as the XForms namespace.
void CTranscoder::noteRootDeclaration(std::string_view qName, std::string_view value)
{
    if (rootDeclaresPrefix_ || qName != kPrefixDeclaration) return;
    rootDeclaresPrefix_ = true;
    if (kXForms.substr(0, value.size()) != value) inject_ = false;
}

// An element without content. The browser ignores "/>" on the page's own
// script, style, title or textarea and would read the rest of the page as
// its text, so these get their end tag (a script with a line of comment in
// it, so that the browser keeps it); an empty schema still closes its
// wrapper. Instance data and elements of other namespaces stay as written.
void CTranscoder::closeEmptyElement(Namespace space, std::string_view localName)
{
    startTagOpen_ = false;
    const bool pageElement = IsHtml(space) && instanceDepth_ == 0;
    if (pageElement && AsciiCase::equalIgnoringCase(localName, "script")) {
        inRawText_ = false;
        return output_.write(">//</script>");
    }
    if (pageElement && NeedsEndTag(localName)) {
        inRawText_ = false;
        output_.write("></");
        output_.write(localName);
        return output_.write('>');
    }
    output_.write("/>");
    if (IsSchemaRoot(space, localName, instanceDepth_)) output_.write("</xforms:schema>");
}

void CTranscoder::writeStyleText()
{
    output_.writeRawText(css_rewriter::RewriteCSSText(styleText_));
    styleText_.clear();
}
