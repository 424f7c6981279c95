/*
 * Runs one libxml2 parse of a byte buffer and turns its SAX2 callbacks into calls on the content
 * and error handlers in settings_. parse makes a parser context, copies in the callback table from
 * Handler and stores `this` in _private, which Of uses to get from each static callback back to
 * the run. The first failing handler result is kept in handlerFailure_ and stops the parser; after
 * that, content() gives null and no more events go out. declaredPrefixes_ keeps one list for each
 * open element, and outcome weighs the handler failure, the first parse error and started_.
 */
#include "platform/xml/SaxParseRun.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/com/ErrorInfo.h"
#include "platform/xml/SaxAttributes.h"

namespace {

// libxml2 error codes become codes in the parse-error range.
constexpr HRESULT kParseErrorBase = static_cast<HRESULT>(0xC00C0000u);

// Set once by InstallEntityLoader before the loader is replaced; RefuseEntities hands other parses
// over to it.
xmlExternalEntityLoader previousLoader = nullptr;

std::string Text(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string Text(const xmlChar* text, int length)
{
    // Uses the given length, because libxml2 character data need not end in NUL.
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

std::string QualifiedName(const xmlChar* prefix, const xmlChar* localName)
{
    return prefix ? Text(prefix) + ":" + Text(localName) : Text(localName);
}

std::string TrimmedMessage(const char* message)
{
    // Drops trailing line feeds and spaces so that each message reads as one line.
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The attribute that declares a namespace: "xmlns" or "xmlns:p".
SaxAttributes::Attribute DeclarationAttribute(const xmlChar* prefix, const xmlChar* uri)
{
    if (!prefix) return {"", "xmlns", "xmlns", Text(uri)};
    // For xmlns:p="u" this gives local name p, qualified name xmlns:p, value u and an empty URI.
    return {"", Text(prefix), "xmlns:" + Text(prefix), Text(uri)};
}

}  // namespace

HRESULT SaxParseRun::parse(std::string_view bytes, bool alreadyDecoded)
{
    // libxml2 takes the length as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return error_info::Fail(kParseErrorBase, "The document is too large");
    // Must run before the first parse so that the loader is in place.
    InstallEntityLoader();
    parser_ = xmlNewParserCtxt();
    if (!parser_) return error_info::Fail(E_OUTOFMEMORY, "Out of memory");
    *parser_->sax = Handler();
    parser_->_private = this;
    // RECOVER keeps parsing after errors so that each one is reported, and NONET forbids network
    // loads. IGNORE_ENC, with UTF-8 passed as the encoding, makes libxml2 ignore the document's
    // own encoding declaration when the bytes are already decoded.
    int options = XML_PARSE_RECOVER | XML_PARSE_NONET | (alreadyDecoded ? XML_PARSE_IGNORE_ENC : 0);
    // The returned document holds only what libxml2's own start-document and declaration handlers
    // built, and it is freed at once.
    xmlFreeDoc(xmlCtxtReadMemory(parser_, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                 alreadyDecoded ? "UTF-8" : nullptr, options));
    xmlFreeParserCtxt(parser_);
    // parser_ is valid only during the read; the callbacks use it, but outcome does not.
    parser_ = nullptr;
    return outcome();
}

void SaxParseRun::InstallEntityLoader()
{
    // The process-wide loader is swapped at most once, even when parses run on several threads.
    static std::once_flag installed;
    std::call_once(installed, [] {
        previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(RefuseEntities);
    });
}

// SAX parses never load an external entity or DTD; other libxml2 users in
// the process keep the loader they had.
xmlParserInputPtr SaxParseRun::RefuseEntities(const char* url, const char* id, xmlParserCtxtPtr parser)
{
    // A context whose error callback is Error was set up by Handler, and returning null refuses
    // the entity.
    if (parser && parser->sax && parser->sax->serror == Error) return nullptr;
    return previousLoader ? previousLoader(url, id, parser) : nullptr;
}

// libxml2's own handlers keep the internal subset's declarations (so that
// declared entities expand); the rest report to the handlers.
xmlSAXHandler SaxParseRun::Handler()
{
    // Zero-initialised, so every callback not set below stays null.
    xmlSAXHandler handler{};
    // XML_SAX2_MAGIC makes libxml2 call the namespace-aware startElementNs and endElementNs.
    handler.initialized = XML_SAX2_MAGIC;
    handler.internalSubset = xmlSAX2InternalSubset;
    handler.isStandalone = xmlSAX2IsStandalone;
    handler.hasInternalSubset = xmlSAX2HasInternalSubset;
    handler.hasExternalSubset = xmlSAX2HasExternalSubset;
    handler.getEntity = xmlSAX2GetEntity;
    handler.getParameterEntity = xmlSAX2GetParameterEntity;
    handler.entityDecl = xmlSAX2EntityDecl;
    handler.attributeDecl = xmlSAX2AttributeDecl;
    handler.elementDecl = xmlSAX2ElementDecl;
    handler.notationDecl = xmlSAX2NotationDecl;
    handler.unparsedEntityDecl = xmlSAX2UnparsedEntityDecl;
    handler.startDocument = StartDocument;
    handler.endDocument = EndDocument;
    handler.startElementNs = StartElement;
    handler.endElementNs = EndElement;
    handler.characters = Characters;
    // CDATA sections reach the handler as ordinary characters.
    handler.cdataBlock = Characters;
    handler.ignorableWhitespace = IgnorableWhitespace;
    handler.processingInstruction = ProcessingInstruction;
    handler.reference = Reference;
    handler.serror = Error;
    return handler;
}

SaxParseRun& SaxParseRun::Of(void* context)
{
    // The context is the parser context whose _private field parse set to the run.
    return *static_cast<SaxParseRun*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// libxml2's document start makes the empty document that holds the
// internal subset's declarations.
void SaxParseRun::StartDocument(void* context)
{
    // Runs first so that myDoc exists for the entity lookups in Reference.
    xmlSAX2StartDocument(context);
    SaxParseRun& run = Of(context);
    // Lets outcome tell an empty document from one that started.
    run.started_ = true;
    if (ISAXContentHandler* handler = run.content()) run.deliver(handler->startDocument());
}

void SaxParseRun::EndDocument(void* context)
{
    SaxParseRun& run = Of(context);
    if (ISAXContentHandler* handler = run.content()) run.deliver(handler->endDocument());
}

void SaxParseRun::StartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                               int attributeCount, int, const xmlChar** attributes)
{
    Of(context).startElement(localName, prefix, uri, namespaceCount, namespaces, attributeCount, attributes);
}

void SaxParseRun::EndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri)
{
    Of(context).endElement(localName, prefix, uri);
}

void SaxParseRun::Characters(void* context, const xmlChar* text, int length)
{
    SaxParseRun& run = Of(context);
    if (ISAXContentHandler* handler = run.content()) run.deliver(handler->characters(Text(text, length)));
}

void SaxParseRun::IgnorableWhitespace(void* context, const xmlChar* text, int length)
{
    SaxParseRun& run = Of(context);
    if (ISAXContentHandler* handler = run.content())
        run.deliver(handler->ignorableWhitespace(Text(text, length)));
}

void SaxParseRun::ProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data)
{
    SaxParseRun& run = Of(context);
    if (ISAXContentHandler* handler = run.content())
        run.deliver(handler->processingInstruction(Text(target), Text(data)));
}

// An entity reference after its content, if any: an internal entity's
// content has been reported; any other entity was skipped.
void SaxParseRun::Reference(void* context, const xmlChar* name)
{
    // Looks the name up among the entities that the internal subset declared in myDoc.
    xmlEntityPtr entity = xmlGetDocEntity(static_cast<xmlParserCtxtPtr>(context)->myDoc, name);
    if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY) return;
    SaxParseRun& run = Of(context);
    if (ISAXContentHandler* handler = run.content()) run.deliver(handler->skippedEntity(Text(name)));
}

void SaxParseRun::Error(void* context, xmlErrorPtr error)
{
    if (context && error) Of(context).report(*error);
}

ISAXContentHandler* SaxParseRun::content() const
{
    // Null after a handler has failed, and when no content handler is set.
    return SUCCEEDED(handlerFailure_) ? settings_.content.get() : nullptr;
}

// A handler's failure stops the parse; its error information stays.
void SaxParseRun::deliver(HRESULT result)
{
    // Only the first failure is kept, and the parser is stopped once.
    if (SUCCEEDED(result) || FAILED(handlerFailure_)) return;
    handlerFailure_ = result;
    xmlStopParser(parser_);
}

void SaxParseRun::startElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount,
                               const xmlChar** attributes)
{
    // Pushed even when no handler listens, so each endElement pops its own element's list.
    declaredPrefixes_.emplace_back();
    ISAXContentHandler* handler = content();
    if (!handler) return;
    auto list = MakeObject<SaxAttributes>();
    declareNamespaces(*handler, namespaceCount, namespaces, *list);
    addAttributes(attributeCount, attributes, *list);
    // A startPrefixMapping call above may have failed; in that case the element is not reported.
    if (!content()) return;
    bool useNamespaces = settings_.namespaces;
    // With namespaces off, the URI and local name go out empty, and only the qualified name
    // carries the name.
    deliver(handler->startElement(useNamespaces ? Text(uri) : "", useNamespaces ? Text(localName) : "",
                                  QualifiedName(prefix, localName), list.get()));
}

// Prefix mappings, and the declarations among the attributes when asked for.
void SaxParseRun::declareNamespaces(ISAXContentHandler& handler, int count, const xmlChar** namespaces,
                                    SaxAttributes& list)
{
    bool useNamespaces = settings_.namespaces;
    for (int i = 0; i < count; ++i) {
        // libxml2 passes namespaces as prefix and URI pairs; the prefix is null for a default
        // namespace.
        const xmlChar* prefix = namespaces[2 * i];
        const xmlChar* uri = namespaces[2 * i + 1];
        // Declarations appear as attributes when namespaces are off, or when namespacePrefixes
        // asks for them.
        if (!useNamespaces || settings_.namespacePrefixes) list.add(DeclarationAttribute(prefix, uri));
        if (!useNamespaces) continue;
        // Recorded even when the handler call below is skipped, so endElement ends exactly the
        // prefixes this element declared.
        declaredPrefixes_.back().push_back(Text(prefix));
        if (content()) deliver(handler.startPrefixMapping(Text(prefix), Text(uri)));
    }
}

// libxml2 gives each attribute as local name, prefix, URI, value start and
// value end.
void SaxParseRun::addAttributes(int count, const xmlChar** attributes, SaxAttributes& list) const
{
    bool useNamespaces = settings_.namespaces;
    for (int i = 0; i < count; ++i) {
        // Five pointers for each attribute; the value is the range from [3] to [4].
        const xmlChar** attribute = attributes + 5 * i;
        list.add({useNamespaces ? Text(attribute[2]) : "", useNamespaces ? Text(attribute[0]) : "",
                  QualifiedName(attribute[1], attribute[0]), attributeValue(attribute[3], attribute[4])});
    }
}

void SaxParseRun::endElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    std::vector<std::string> prefixes;
    // Guarded so that an end without a matching start cannot pop an empty stack.
    if (!declaredPrefixes_.empty()) {
        prefixes = std::move(declaredPrefixes_.back());
        declaredPrefixes_.pop_back();
    }
    bool namespaces = settings_.namespaces;
    if (ISAXContentHandler* handler = content())
        deliver(handler->endElement(namespaces ? Text(uri) : "", namespaces ? Text(localName) : "",
                                    QualifiedName(prefix, localName)));
    // Prefix mappings end after their element, in the order they were declared.
    for (const std::string& declared : prefixes)
        if (ISAXContentHandler* handler = content()) deliver(handler->endPrefixMapping(declared));
}

// libxml2 leaves character and entity references in attribute values for
// the receiver to expand when it does not substitute entities.
std::string SaxParseRun::attributeValue(const xmlChar* value, const xmlChar* end) const
{
    int length = static_cast<int>(end - value);
    // Without '&' there is no reference to expand, and the value is copied as it is.
    if (!std::memchr(value, '&', static_cast<std::size_t>(length))) return Text(value, length);
    xmlChar* expanded = xmlStringLenDecodeEntities(parser_, value, length, XML_SUBSTITUTE_REF, 0, 0, 0);
    // When expansion fails, the raw value is kept.
    if (!expanded) return Text(value, length);
    std::string text = Text(expanded);
    xmlFree(expanded);
    return text;
}

// An undeclared entity is skipped rather than failing the document (where a
// DTD could have declared it, libxml2 reports it through Reference too);
// other errors go to the error handler, and the first error or fatal error
// decides the outcome.
void SaxParseRun::report(const xmlError& error)
{
    // Reference gets the parser context it expects, with the name taken from str1.
    if (error.code == XML_ERR_UNDECLARED_ENTITY) return Reference(parser_, BAD_CAST error.str1);
    // The warning form of the same case reports nothing.
    if (error.code == XML_WAR_UNDECLARED_ENTITY) return;
    // The first error or fatal error is kept whether or not an error handler is set; libxml2 gives
    // the column in int2.
    if (error.level >= XML_ERR_ERROR && !firstError_)
        firstError_ = xml_parser::ParseFailure{kParseErrorBase + error.code, TrimmedMessage(error.message),
                                               error.line, error.int2};
    // After a handler has failed, errors still decide the outcome but no longer reach a handler.
    ISAXErrorHandler* handler = FAILED(handlerFailure_) ? nullptr : settings_.errors.get();
    if (!handler) return;
    BStr message(TrimmedMessage(error.message));
    long line = error.line, column = error.int2;
    HRESULT code = kParseErrorBase + error.code;
    if (error.level == XML_ERR_WARNING)
        return deliver(handler->ignorableWarning(line, column, message, code));
    if (error.level == XML_ERR_ERROR) return deliver(handler->error(line, column, message, code));
    // Every level above XML_ERR_ERROR is reported as a fatal error.
    deliver(handler->fatalError(line, column, message, code));
}

HRESULT SaxParseRun::outcome()
{
    // A handler's failure outranks any parse error.
    if (FAILED(handlerFailure_)) return handlerFailure_;
    // No error and no startDocument call count as an empty document.
    if (!firstError_ && !started_)
        firstError_ = xml_parser::ParseFailure{kParseErrorBase, "The document is empty", 0, 0};
    if (!firstError_) return S_OK;
    // Fails with the stored code and the description DescribeFailure gives it.
    return error_info::Fail(static_cast<HRESULT>(firstError_->code),
                            xml_parser::DescribeFailure(*firstError_));
}
