#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "pagefilter/transcoder/HtmlOutput.h"
#include "pagefilter/transcoder/ITranscoder.h"
#include "platform/com/ComObject.h"
#include "platform/xml/sax/ISAXContentHandler.h"
#include "platform/xml/sax/ISAXDTDHandler.h"
#include "platform/xml/sax/ISAXEntityResolver.h"
#include "platform/xml/sax/ISAXErrorHandler.h"

struct ISAXXMLReader;

inline constexpr CLSID CLSID_Transcoder{
    0x98B9FE8A, 0xF957, 0x4627, {0xA3, 0x9B, 0x2C, 0x6D, 0xD6, 0x73, 0xA5, 0x46}};

// Reads a well-formed XHTML page with the SAX reader and writes it again as
// HTML text that the browser lays out and the engine understands:
// - every XForms element gets the prefix "xforms", and the root element
//   declares that prefix;
// - the behaviour import follows the start tag of the page's head (the
//   HTML head that is a child of the root; the root start tag when a page
//   with XForms elements has no head);
// - XHTML elements lose their prefix; canvas and XML Events listener
//   elements become XForms elements; an XML Schema inside a model is
//   wrapped in an "xforms:schema" element;
// - instance data keeps its qualified names, except that the end tag of an
//   "xforms:instance" nested in instance data is written backwards
//   ("ecnatsni:smrofx") so that it cannot end the outer instance;
// - the text of style elements has its XForms selectors rewritten when the
//   user's RewriteCSS switch is on;
// - text and attribute values are escaped (see HtmlOutput); script and
//   style text stays raw, and an empty script, style, title or textarea
//   gets its end tag, since the browser reads those up to one;
// - comments, the document type and CDATA boundaries go; an entity the
//   reader did not expand is written as a reference for the browser.
//
// One transcoder serves one page at a time; the inject setting stays with
// the object.
class CTranscoder : public ComObject<ITranscoder, ISAXContentHandler, ISAXErrorHandler, ISAXDTDHandler,
                                     ISAXEntityResolver> {
public:
    CTranscoder() = default;

    // ITranscoder
    HRESULT Rewrite(IStream* in, ULONG size, IStream** out) override;
    HRESULT put_Inject(VARIANT_BOOL inject) override;

    // ISAXContentHandler
    HRESULT startDocument() override;
    HRESULT endDocument() override;
    HRESULT startPrefixMapping(const BStr& prefix, const BStr& uri) override;
    HRESULT endPrefixMapping(const BStr& prefix) override;
    HRESULT startElement(const BStr& uri, const BStr& localName, const BStr& qName,
                         ISAXAttributes* attributes) override;
    HRESULT endElement(const BStr& uri, const BStr& localName, const BStr& qName) override;
    HRESULT characters(const BStr& text) override;
    HRESULT ignorableWhitespace(const BStr& text) override;
    HRESULT processingInstruction(const BStr& target, const BStr& data) override;
    HRESULT skippedEntity(const BStr& name) override;

    // ISAXErrorHandler
    HRESULT error(long line, long column, const BStr& message, HRESULT code) override;
    HRESULT fatalError(long line, long column, const BStr& message, HRESULT code) override;
    HRESULT ignorableWarning(long line, long column, const BStr& message, HRESULT code) override;

    // The namespaces whose elements the transcoder names in its own ways.
    enum class Namespace : unsigned char;

private:
    HRESULT prepareReader(ISAXXMLReader& reader);
    HRESULT parse(ISAXXMLReader& reader, IStream& in);
    void closeStartTag();
    void writeStartName(Namespace space, std::string_view localName, std::string_view qName);
    void writeEndName(Namespace space, std::string_view localName, std::string_view qName);
    void closeEmptyElement(Namespace space, std::string_view localName);
    HRESULT writeAttributes(ISAXAttributes* attributes);
    void noteRootDeclaration(std::string_view qName, std::string_view value);
    void writeStyleText();

    HtmlOutput output_;
    bool startTagOpen_ = false;
    bool error_ = false;
    bool rootPending_ = false;
    bool inject_ = true;
    // The current element is an XHTML style element whose text is gathered
    // in styleText_ and rewritten at its end.
    bool collectStyle_ = false;
    // Inside a script or style element, whose text the browser reads raw.
    bool inRawText_ = false;
    // The root element declared the prefix "xforms" itself.
    bool rootDeclaresPrefix_ = false;
    bool importWritten_ = false;
    // An element was written as an XForms element (outside instance data).
    bool wroteXFormsElement_ = false;
    // Where the root's start tag ends in the output, for the import of a
    // page without a head.
    std::optional<std::size_t> rootStartTagEnd_;
    int instanceDepth_ = 0;
    // The elements open, the current one included (the root is 1).
    int depth_ = 0;
    std::string styleText_;
};
