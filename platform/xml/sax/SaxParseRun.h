#pragma once
#include <libxml/parser.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/IStream.h"
#include "platform/xml/dom/EntityExpansion.h"
#include "platform/xml/dom/XmlParser.h"
#include "platform/xml/sax/ISAXContentHandler.h"
#include "platform/xml/sax/ISAXErrorHandler.h"
#include "platform/xml/sax/SaxAttributes.h"
#include "platform/xml/sax/SaxNames.h"

// One parse of the SAX reader: libxml2's SAX2 parser runs over the bytes in
// recovery mode and its callbacks become content and error handler calls.
//
// Nothing external is read: no DTD loading, no entity substitution, no
// network, and an entity loader that refuses every request made for these
// parses. Entities declared in the internal subset are expanded while
// their expansion stays in proportion to the input (see EntityExpansion);
// past that the document is refused with a fatal error. An undeclared or
// external entity in content is reported as a skipped entity and the parse
// goes on; an undeclared one in an attribute value stays in the value as
// its reference ("a&nbsp;b"). Whitespace between elements arrives as
// characters (no content models are known).
//
// Namespace declarations are reported as prefix mappings around their
// element. With namespace prefixes on (or namespaces off) they also appear
// among the element's attributes, declarations first in the order written,
// then the element's own attributes in the order written: qName "xmlns" or
// "xmlns:p", local name "xmlns" or "p", empty URI, the namespace as value.
class SaxParseRun {
public:
    struct Settings {
        ComPtr<ISAXContentHandler> content;
        ComPtr<ISAXErrorHandler> errors;
        bool namespaces = true;
        bool namespacePrefixes = false;
    };

    explicit SaxParseRun(Settings settings) : settings_(std::move(settings)) {}

    // `alreadyDecoded`: the bytes are UTF-8 text and an encoding declaration
    // inside them is not acted on. Returns a handler's failure, a parse
    // error with error information when the document is not well-formed, or
    // S_OK.
    HRESULT parse(std::string_view bytes, bool alreadyDecoded);
    // The same for the bytes of a stream from its position to its end, read
    // as the parse goes; a failure of the stream is returned as it is.
    HRESULT parse(IStream& stream);

private:
    // One parse: `read` hands the parser its input with these options.
    HRESULT run(const std::function<xmlDocPtr(int options)>& read, int options);
    static int ReadStream(void* context, char* buffer, int length);
    static void InstallEntityLoader();
    static xmlParserInputPtr RefuseEntities(const char* url, const char* id, xmlParserCtxtPtr parser);
    static xmlSAXHandler Handler();
    static SaxParseRun& Of(void* context);

    static void StartDocument(void* context);
    static void EndDocument(void* context);
    static void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                             int attributeCount, int defaultedCount, const xmlChar** attributes);
    static void EndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                           const xmlChar* uri);
    static void Characters(void* context, const xmlChar* text, int length);
    static void IgnorableWhitespace(void* context, const xmlChar* text, int length);
    static void ProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data);
    static void Reference(void* context, const xmlChar* name);
    static xmlEntityPtr GetEntity(void* context, const xmlChar* name);
    static void Error(void* context, xmlErrorPtr error);

    // The content handler while events are wanted: none after a handler
    // failure.
    ISAXContentHandler* content() const;
    // A piece of text as the handlers get it, in storage every piece reuses.
    const BStr& textOf(const xmlChar* text, int length);
    void deliver(HRESULT result);
    void startElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                      const xmlChar** namespaces, int attributeCount, const xmlChar** attributes);
    SaxAttributes& emptyAttributes();
    void declareNamespaces(ISAXContentHandler& handler, int count, const xmlChar** namespaces,
                           SaxAttributes& list);
    void addDeclaration(const xmlChar* prefix, const xmlChar* uri, SaxAttributes& list);
    void addAttributes(int count, const xmlChar** attributes, SaxAttributes& list);
    void endElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    std::string_view attributeValue(const xmlChar* value, const xmlChar* end);
    void report(const xmlError& error);
    // Stands for an undeclared entity: empty while parsing (so that libxml2
    // keeps the reference in an attribute value and reports it in content),
    // its own reference as text while an attribute value is decoded.
    xmlEntityPtr placeholder(const xmlChar* name);
    void refuseExpansion(xmlParserCtxtPtr context);
    HRESULT outcome();

    Settings settings_;
    xmlParserCtxtPtr parser_ = nullptr;
    std::vector<std::vector<std::string>> declaredPrefixes_;
    SaxNames names_;
    BStr text_;
    // The attributes object of the elements, made again only when a handler
    // kept the previous one.
    ComPtr<SaxAttributes> attributes_;
    // Attribute values with references expanded, for the element being
    // reported; a deque, so that the texts stay where they are.
    std::deque<std::string> expandedValues_;
    std::size_t expandedValuesUsed_ = 0;
    std::optional<xml_parser::ParseFailure> firstError_;
    HRESULT handlerFailure_ = S_OK;
    IStream* stream_ = nullptr;  // the input of a stream parse, while it runs
    HRESULT streamFailure_ = S_OK;
    bool started_ = false;
    // The bytes of input read so far.
    std::size_t inputSize_ = 0;
    EntityExpansion expansion_;
    bool expansionRefused_ = false;
    // An attribute value's references are being expanded (they were counted
    // when the value was read).
    bool decodingAttribute_ = false;
    struct FreeEntity {
        void operator()(xmlEntityPtr entity) const;
    };
    using OwnedEntity = std::unique_ptr<xmlEntity, FreeEntity>;
    std::unordered_map<std::string, OwnedEntity> parsePlaceholders_;
    std::unordered_map<std::string, OwnedEntity> decodePlaceholders_;
};
