#pragma once
#include <libxml/parser.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/xml/ISAXContentHandler.h"
#include "platform/xml/ISAXErrorHandler.h"
#include "platform/xml/XmlParser.h"

class SaxAttributes;

// One parse of the SAX reader: libxml2's SAX2 parser runs over the bytes in
// recovery mode and its callbacks become content and error handler calls.
//
// Nothing external is read: no DTD loading, no entity substitution, no
// network, and an entity loader that refuses every request made for these
// parses. Entities declared in the internal subset are expanded within
// libxml2's limits on amplification; an undeclared or external entity is
// reported as a skipped entity and the parse goes on. Whitespace between
// elements arrives as characters (no content models are known).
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

private:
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
    static void Error(void* context, xmlErrorPtr error);

    // The content handler while events are wanted: none after a handler
    // failure.
    ISAXContentHandler* content() const;
    void deliver(HRESULT result);
    void startElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                      const xmlChar** namespaces, int attributeCount, const xmlChar** attributes);
    void declareNamespaces(ISAXContentHandler& handler, int count, const xmlChar** namespaces,
                           SaxAttributes& list);
    void addAttributes(int count, const xmlChar** attributes, SaxAttributes& list) const;
    void endElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    std::string attributeValue(const xmlChar* value, const xmlChar* end) const;
    void report(const xmlError& error);
    HRESULT outcome();

    Settings settings_;
    xmlParserCtxtPtr parser_ = nullptr;
    std::vector<std::vector<std::string>> declaredPrefixes_;
    std::optional<xml_parser::ParseFailure> firstError_;
    HRESULT handlerFailure_ = S_OK;
    bool started_ = false;
};
