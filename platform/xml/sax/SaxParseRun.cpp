#include "platform/xml/sax/SaxParseRun.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/com/ErrorInfo.h"
#include "platform/xml/sax/SaxAttributes.h"

namespace {

// libxml2 error codes become codes in the parse-error range.
constexpr HRESULT kParseErrorBase = static_cast<HRESULT>(0xC00C0000u);

xmlExternalEntityLoader previousLoader = nullptr;

const BStr kEmpty{std::string()};

std::string_view View(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string TrimmedMessage(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The prefix namespace declarations are written with.
const xmlChar* const kXmlns = BAD_CAST "xmlns";

}  // namespace

HRESULT SaxParseRun::parse(std::string_view bytes, bool alreadyDecoded)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return error_info::Fail(kParseErrorBase, "The document is too large");
    const char* encoding = alreadyDecoded ? "UTF-8" : nullptr;
    inputSize_ = bytes.size();
    return run(
        [&](int options) {
            return xmlCtxtReadMemory(parser_, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                                     options);
        },
        alreadyDecoded ? XML_PARSE_IGNORE_ENC : 0);
}

HRESULT SaxParseRun::parse(IStream& stream)
{
    stream_ = &stream;
    inputSize_ = 0;
    HRESULT hr = run(
        [&](int options) {
            return xmlCtxtReadIO(parser_, ReadStream, nullptr, this, nullptr, nullptr, options);
        },
        0);
    stream_ = nullptr;
    return FAILED(streamFailure_) ? streamFailure_ : hr;
}

HRESULT SaxParseRun::run(const std::function<xmlDocPtr(int options)>& read, int options)
{
    InstallEntityLoader();
    parser_ = xmlNewParserCtxt();
    if (!parser_) return error_info::Fail(E_OUTOFMEMORY, "Out of memory");
    *parser_->sax = Handler();
    parser_->_private = this;
    xmlFreeDoc(read(XML_PARSE_RECOVER | XML_PARSE_NONET | options));
    xmlFreeParserCtxt(parser_);
    parser_ = nullptr;
    parsePlaceholders_.clear();
    decodePlaceholders_.clear();
    return outcome();
}

// libxml2 asks for the next bytes of the input; -1 stops the parse.
int SaxParseRun::ReadStream(void* context, char* buffer, int length)
{
    auto& run = *static_cast<SaxParseRun*>(context);
    ULONG read = 0;
    HRESULT hr = length > 0 ? run.stream_->Read(buffer, static_cast<ULONG>(length), &read) : S_OK;
    if (FAILED(hr)) run.streamFailure_ = hr;
    if (FAILED(hr)) return -1;
    read = std::min<ULONG>(read, static_cast<ULONG>(length));
    run.inputSize_ += read;
    return static_cast<int>(read);
}

void SaxParseRun::InstallEntityLoader()
{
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
    if (parser && parser->sax && parser->sax->serror == Error) return nullptr;
    return previousLoader ? previousLoader(url, id, parser) : nullptr;
}

// libxml2's own handlers keep the internal subset's declarations (so that
// declared entities expand); the rest report to the handlers.
xmlSAXHandler SaxParseRun::Handler()
{
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.internalSubset = xmlSAX2InternalSubset;
    handler.isStandalone = xmlSAX2IsStandalone;
    handler.hasInternalSubset = xmlSAX2HasInternalSubset;
    handler.hasExternalSubset = xmlSAX2HasExternalSubset;
    handler.getEntity = GetEntity;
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
    handler.cdataBlock = Characters;
    handler.ignorableWhitespace = IgnorableWhitespace;
    handler.processingInstruction = ProcessingInstruction;
    handler.reference = Reference;
    handler.serror = Error;
    return handler;
}

SaxParseRun& SaxParseRun::Of(void* context)
{
    return *static_cast<SaxParseRun*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// libxml2's document start makes the empty document that holds the
// internal subset's declarations.
void SaxParseRun::StartDocument(void* context)
{
    xmlSAX2StartDocument(context);
    SaxParseRun& run = Of(context);
    run.started_ = true;
    run.names_.begin(static_cast<xmlParserCtxtPtr>(context)->dict);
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
    if (ISAXContentHandler* handler = run.content())
        run.deliver(handler->characters(run.textOf(text, length)));
}

void SaxParseRun::IgnorableWhitespace(void* context, const xmlChar* text, int length)
{
    SaxParseRun& run = Of(context);
    if (ISAXContentHandler* handler = run.content())
        run.deliver(handler->ignorableWhitespace(run.textOf(text, length)));
}

void SaxParseRun::ProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data)
{
    SaxParseRun& run = Of(context);
    if (ISAXContentHandler* handler = run.content())
        run.deliver(handler->processingInstruction(BStr(View(target)), BStr(View(data))));
}

// An entity reference after its content, if any: an internal entity's
// content has been reported; any other entity was skipped.
void SaxParseRun::Reference(void* context, const xmlChar* name)
{
    xmlEntityPtr entity = xmlGetDocEntity(static_cast<xmlParserCtxtPtr>(context)->myDoc, name);
    if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY) return;
    SaxParseRun& run = Of(context);
    if (ISAXContentHandler* handler = run.content()) run.deliver(handler->skippedEntity(BStr(View(name))));
}

// Every entity reference outside the document type declaration asks here
// for its entity. A reference to an internal entity made in the document
// itself counts against the expansion the input allows; those made inside
// an entity's text were counted with it.
xmlEntityPtr SaxParseRun::GetEntity(void* context, const xmlChar* name)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
    if (parser->inSubset != 0) return entity;
    SaxParseRun& run = Of(context);
    if (run.expansionRefused_) {
        // Without this libxml2 would look the entity up once more itself.
        parser->wellFormed = 0;
        return nullptr;
    }
    if (!entity) return run.placeholder(name);
    if (entity->etype != XML_INTERNAL_GENERAL_ENTITY || parser != run.parser_ || run.decodingAttribute_)
        return entity;
    if (run.expansion_.count(parser->myDoc, entity, run.inputSize_)) return entity;
    run.refuseExpansion(parser);
    parser->wellFormed = 0;
    return nullptr;
}

xmlEntityPtr SaxParseRun::placeholder(const xmlChar* name)
{
    const std::string key(View(name));
    OwnedEntity& slot = (decodingAttribute_ ? decodePlaceholders_ : parsePlaceholders_)[key];
    if (slot) return slot.get();
    const std::string content = decodingAttribute_ ? "&#38;" + key + ";" : "";
    auto* entity = static_cast<xmlEntityPtr>(xmlMalloc(sizeof(xmlEntity)));
    if (!entity) return nullptr;
    std::memset(entity, 0, sizeof(xmlEntity));
    entity->type = XML_ENTITY_DECL;
    entity->etype = XML_INTERNAL_GENERAL_ENTITY;
    entity->name = xmlStrdup(name);
    entity->content = xmlStrdup(reinterpret_cast<const xmlChar*>(content.c_str()));
    entity->length = static_cast<int>(content.size());
    slot.reset(entity);
    return entity;
}

void SaxParseRun::FreeEntity::operator()(xmlEntityPtr entity) const
{
    if (entity->children) xmlFreeNodeList(entity->children);
    xmlFree(const_cast<xmlChar*>(entity->name));
    xmlFree(entity->content);
    xmlFree(entity->orig);
    xmlFree(const_cast<xmlChar*>(entity->URI));
    xmlFree(entity);
}

// The document stops at the reference that made the expansion too large;
// the handlers hear of it as a fatal error.
void SaxParseRun::refuseExpansion(xmlParserCtxtPtr context)
{
    if (!expansionRefused_) {
        expansionRefused_ = true;
        const std::string message = expansion_.refusal(inputSize_);
        const long line = xmlSAX2GetLineNumber(parser_), column = xmlSAX2GetColumnNumber(parser_);
        const HRESULT code = kParseErrorBase + XML_ERR_ENTITY_LOOP;
        if (!firstError_) firstError_ = xml_parser::ParseFailure{code, message, line, column};
        if (ISAXErrorHandler* handler = FAILED(handlerFailure_) ? nullptr : settings_.errors.get())
            deliver(handler->fatalError(line, column, BStr(message), code));
    }
    xmlStopParser(parser_);
    if (context != parser_) xmlStopParser(context);
}

void SaxParseRun::Error(void* context, xmlErrorPtr error)
{
    if (context && error) Of(context).report(*error);
}

const BStr& SaxParseRun::textOf(const xmlChar* text, int length)
{
    text_.assign(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
    return text_;
}

ISAXContentHandler* SaxParseRun::content() const
{
    return SUCCEEDED(handlerFailure_) ? settings_.content.get() : nullptr;
}

// A handler's failure stops the parse; its error information stays.
void SaxParseRun::deliver(HRESULT result)
{
    if (SUCCEEDED(result) || FAILED(handlerFailure_)) return;
    handlerFailure_ = result;
    xmlStopParser(parser_);
}

void SaxParseRun::startElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount,
                               const xmlChar** attributes)
{
    declaredPrefixes_.emplace_back();
    ISAXContentHandler* handler = content();
    if (!handler) return;
    SaxAttributes& list = emptyAttributes();
    declareNamespaces(*handler, namespaceCount, namespaces, list);
    addAttributes(attributeCount, attributes, list);
    if (!content()) return;
    bool useNamespaces = settings_.namespaces;
    deliver(handler->startElement(useNamespaces ? names_.text(uri) : kEmpty,
                                  useNamespaces ? names_.text(localName) : kEmpty,
                                  names_.qualified(prefix, localName), &list));
    // The texts lie in the parser's storage, which moves on with the parse.
    if (list.isShared()) list.keepTexts();
}

// The previous element's attributes object, emptied, unless its handler
// kept it.
SaxAttributes& SaxParseRun::emptyAttributes()
{
    if (!attributes_ || attributes_->isShared()) attributes_ = MakeObject<SaxAttributes>();
    attributes_->clear();
    return *attributes_;
}

// Prefix mappings, and the declarations among the attributes when asked for.
void SaxParseRun::declareNamespaces(ISAXContentHandler& handler, int count, const xmlChar** namespaces,
                                    SaxAttributes& list)
{
    bool useNamespaces = settings_.namespaces;
    for (int i = 0; i < count; ++i) {
        const xmlChar* prefix = namespaces[2 * i];
        const xmlChar* uri = namespaces[2 * i + 1];
        if (!useNamespaces || settings_.namespacePrefixes) addDeclaration(prefix, uri, list);
        if (!useNamespaces) continue;
        declaredPrefixes_.back().emplace_back(View(prefix));
        if (content()) deliver(handler.startPrefixMapping(BStr(View(prefix)), BStr(View(uri))));
    }
}

// The attribute that declares a namespace: "xmlns" or "xmlns:p".
void SaxParseRun::addDeclaration(const xmlChar* prefix, const xmlChar* uri, SaxAttributes& list)
{
    SaxAttributes::Attribute& attribute = list.append();
    attribute.uri = "";
    attribute.localName = prefix ? names_.text(prefix).view() : "xmlns";
    attribute.qName = prefix ? names_.qualified(kXmlns, prefix).view() : "xmlns";
    attribute.value = names_.text(uri).view();
}

// libxml2 gives each attribute as local name, prefix, URI, value start and
// value end.
void SaxParseRun::addAttributes(int count, const xmlChar** attributes, SaxAttributes& list)
{
    bool useNamespaces = settings_.namespaces;
    expandedValuesUsed_ = 0;
    for (int i = 0; i < count; ++i) {
        const xmlChar** fields = attributes + 5 * i;
        SaxAttributes::Attribute& attribute = list.append();
        attribute.uri = useNamespaces ? names_.text(fields[2]).view() : "";
        attribute.localName = useNamespaces ? names_.text(fields[0]).view() : "";
        attribute.qName = names_.qualified(fields[1], fields[0]).view();
        attribute.value = attributeValue(fields[3], fields[4]);
    }
}

void SaxParseRun::endElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    std::vector<std::string> prefixes;
    if (!declaredPrefixes_.empty()) {
        prefixes = std::move(declaredPrefixes_.back());
        declaredPrefixes_.pop_back();
    }
    bool namespaces = settings_.namespaces;
    if (ISAXContentHandler* handler = content())
        deliver(handler->endElement(namespaces ? names_.text(uri) : kEmpty,
                                    namespaces ? names_.text(localName) : kEmpty,
                                    names_.qualified(prefix, localName)));
    for (const std::string& declared : prefixes)
        if (ISAXContentHandler* handler = content()) deliver(handler->endPrefixMapping(declared));
}

// libxml2 leaves character and entity references in attribute values for
// the receiver to expand when it does not substitute entities. A value
// without them is the parser's own text.
std::string_view SaxParseRun::attributeValue(const xmlChar* value, const xmlChar* end)
{
    int length = static_cast<int>(end - value);
    const std::string_view written(reinterpret_cast<const char*>(value), static_cast<std::size_t>(length));
    if (written.find('&') == std::string_view::npos) return written;
    if (expandedValuesUsed_ == expandedValues_.size()) expandedValues_.emplace_back();
    std::string& text = expandedValues_[expandedValuesUsed_++];
    decodingAttribute_ = true;
    xmlChar* expanded = xmlStringLenDecodeEntities(parser_, value, length, XML_SUBSTITUTE_REF, 0, 0, 0);
    decodingAttribute_ = false;
    text.assign(expanded ? View(expanded) : written);
    xmlFree(expanded);
    return text;
}

// An undeclared entity is skipped rather than failing the document (where a
// DTD could have declared it, libxml2 reports it through Reference too);
// other errors go to the error handler, and the first error or fatal error
// decides the outcome.
void SaxParseRun::report(const xmlError& error)
{
    if (error.code == XML_ERR_UNDECLARED_ENTITY) return Reference(parser_, BAD_CAST error.str1);
    if (error.code == XML_WAR_UNDECLARED_ENTITY) return;
    if (error.level >= XML_ERR_ERROR && !firstError_)
        firstError_ = xml_parser::ParseFailure{kParseErrorBase + error.code, TrimmedMessage(error.message),
                                               error.line, error.int2};
    ISAXErrorHandler* handler = FAILED(handlerFailure_) ? nullptr : settings_.errors.get();
    if (!handler) return;
    BStr message(TrimmedMessage(error.message));
    long line = error.line, column = error.int2;
    HRESULT code = kParseErrorBase + error.code;
    if (error.level == XML_ERR_WARNING)
        return deliver(handler->ignorableWarning(line, column, message, code));
    if (error.level == XML_ERR_ERROR) return deliver(handler->error(line, column, message, code));
    deliver(handler->fatalError(line, column, message, code));
}

HRESULT SaxParseRun::outcome()
{
    if (FAILED(handlerFailure_)) return handlerFailure_;
    if (!firstError_ && !started_)
        firstError_ = xml_parser::ParseFailure{kParseErrorBase, "The document is empty", 0, 0};
    if (!firstError_) return S_OK;
    return error_info::Fail(static_cast<HRESULT>(firstError_->code),
                            xml_parser::DescribeFailure(*firstError_));
}
