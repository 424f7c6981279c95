/*
 * Parses bytes into a libxml2 document in a fixed order. Parse installs a process-wide
 * external-entity loader, then runs libxml2 with a fresh parser context whose _private points at a
 * ParseRun. After that it substitutes internal entities, drops blank text and keeps the XML
 * declaration as a leading instruction. CollectError, set as the context's structured error
 * handler, records the first error in the ParseRun; the same setting is how RefuseDomEntities
 * tells DOM parses from other libxml2 users. Every failure frees the document and returns only a
 * ParseFailure.
 */
#include "platform/xml/dom/XmlParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/text/CharacterClasses.h"
#include "platform/xml/dom/XmlEntitySubstitution.h"
#include "platform/xml/dom/XmlTreeEditing.h"

namespace xml_parser {

namespace {

// libxml2 error codes become failure codes in the parse-error range.
constexpr long kParseErrorBase = static_cast<std::int32_t>(0xC00C0000u);

struct ParseRun {
    // Filled by CollectError during one Parse call and empty when libxml2 reported no error; it
    // lives on Parse's stack, and the context pointing at it is freed before Parse returns.
    std::optional<ParseFailure> firstError;
};

std::string TrimmedMessage(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Keeps the first error; warnings are not failures.
void CollectError(void* context, xmlErrorPtr error)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* run = static_cast<ParseRun*>(parser->_private);
    // Only errors and fatal errors count, and once firstError is set later reports are ignored, so
    // the reported line and position are those of the first failure; a context without a ParseRun
    // is ignored.
    if (!run || run->firstError || error->level < XML_ERR_ERROR) return;
    run->firstError =
        ParseFailure{kParseErrorBase + error->code, TrimmedMessage(error->message), error->line, error->int2};
}

xmlExternalEntityLoader previousLoader = nullptr;

// DOM parses never fetch an external entity or DTD; other libxml2 users in
// the process (XSLT imports, for example) keep the loader they had.
xmlParserInputPtr RefuseDomEntities(const char* url, const char* id, xmlParserCtxtPtr parser)
{
    // A context whose error handler is CollectError was set up by Parse, so the load is refused by
    // returning null instead of reading anything.
    if (parser && parser->sax && parser->sax->serror == CollectError) return nullptr;
    return previousLoader ? previousLoader(url, id, parser) : nullptr;
}

void InstallEntityLoader()
{
    // call_once makes the swap happen once per process, so previousLoader holds the loader that
    // was in place before and is never overwritten with RefuseDomEntities itself.
    static std::once_flag installed;
    std::call_once(installed, [] {
        previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(RefuseDomEntities);
    });
}

// The declaration's text as ASCII, read through a UTF-8 or UTF-16 encoding
// (the declaration itself is always ASCII).
std::string LeadingAscii(std::string_view bytes)
{
    constexpr std::size_t kLookahead = 512;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // A UTF-8 mark is only skipped. With the mark FF FE, reading starts at index 2 and takes 2, 4,
    // 6 and so on; with FE FF it takes 3, 5, 7. Without a mark, a zero first byte means big-endian
    // and 1, 3, 5 are read, while a zero second byte means little-endian and 0, 2, 4 are read.
    std::size_t start = 0, step = 1, offset = 0;
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        start = 3;
    } else if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        start = 2, step = 2, offset = at(0) == 0xFF ? 0 : 1;
    } else if (bytes.size() >= 2 && (at(0) == 0 || at(1) == 0)) {
        step = 2, offset = at(0) == 0 ? 1 : 0;
    }
    std::string ascii;
    // At most 512 characters are collected; in UTF-16 only one byte of each unit is taken, which
    // loses nothing inside an ASCII declaration.
    for (std::size_t i = start + offset; i < bytes.size() && ascii.size() < kLookahead; i += step)
        ascii += bytes[i];
    return ascii;
}

// The pseudo-attributes of a leading XML declaration, if there is one.
std::optional<std::string> DeclarationData(std::string_view bytes)
{
    std::string text = LeadingAscii(bytes);
    // The target must be exactly "xml" followed by whitespace, so "<?xml-stylesheet ...?>" or a
    // document that starts with anything else gives no declaration.
    if (text.size() < 6 || text.compare(0, 5, "<?xml") != 0 || !IS_BLANK_CH(text[5])) return std::nullopt;
    std::size_t end = text.find("?>");
    if (end == std::string::npos) return std::nullopt;
    // For "<?xml version='1.0'?>" the slice between "<?xml" and "?>" is " version='1.0'", trimmed
    // to "version='1.0'".
    return std::string(
        character_class::Trim(std::string_view(text).substr(5, end - 5), character_class::IsXmlWhitespace));
}

bool IsPreserved(xmlNodePtr text)
{
    // xmlNodeGetSpacePreserve returns 1 when the nearest xml:space in scope of the parent says
    // "preserve", so blank text under such an element is kept.
    return xmlNodeGetSpacePreserve(text->parent) == 1;
}

void DropWhitespaceText(xmlDocPtr document)
{
    // Blank nodes are gathered first and freed after the walk, because freeing during it would cut
    // the next and parent links the walk follows.
    std::vector<xmlNodePtr> blanks;
    xmlNodePtr node = xmlDocGetRootElement(document);
    xmlNodePtr root = node;
    // The walk starts at the root element and descends only into elements; a document without a
    // root element leaves nothing to walk.
    while (node) {
        if (node->type == XML_TEXT_NODE && xmlIsBlankNode(node) && !IsPreserved(node)) blanks.push_back(node);
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node != root && !node->next) node = node->parent;
        node = node == root ? nullptr : node->next;
    }
    for (xmlNodePtr blank : blanks) {
        xmlUnlinkNode(blank);
        xmlFreeNode(blank);
    }
}

void AddDeclarationNode(xmlDocPtr document, const std::string& data)
{
    xmlNodePtr declaration =
        xmlNewDocPI(document, BAD_CAST "xml", reinterpret_cast<const xmlChar*>(data.c_str()));
    // Linked before the first child, the instruction becomes document->children with no previous
    // sibling, which is the shape xml_text::IsXmlDeclaration looks for.
    xml_edit::LinkBefore(reinterpret_cast<xmlNodePtr>(document), declaration, document->children);
}

ParseResult Failed(ParseFailure failure)
{
    ParseResult result;
    result.failure = std::move(failure);
    return result;
}

}  // namespace

ParseResult Parse(std::string_view bytes, const ParseSettings& settings)
{
    // xmlCtxtReadMemory takes the length as an int, so larger inputs are refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return Failed({kParseErrorBase, "The document is too large", 0, 0});
    InstallEntityLoader();
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) return Failed({kParseErrorBase, "Out of memory", 0, 0});
    ParseRun run;
    // Both settings must precede the read: _private lets CollectError find this run, and the
    // serror hook marks the context as a DOM parse for RefuseDomEntities.
    parser->_private = &run;
    parser->sax->serror = CollectError;
    // No DTD loading, no entity substitution by libxml2 (external entities
    // are then never read; internal ones are substituted afterwards, within
    // a bound on their expansion) and no "huge" mode, whose absence keeps
    // libxml2's limits on depth and text size.
    int options = XML_PARSE_NONET | (settings.alreadyDecoded ? XML_PARSE_IGNORE_ENC : 0);
    // With alreadyDecoded the bytes are read as UTF-8 whatever encoding they declare; otherwise
    // libxml2 detects the encoding itself.
    xmlDocPtr document = xmlCtxtReadMemory(parser, bytes.data(), static_cast<int>(bytes.size()),
                                           settings.url.empty() ? nullptr : settings.url.c_str(),
                                           settings.alreadyDecoded ? "UTF-8" : nullptr, options);
    // Read before the context is freed; a returned document is still discarded when wellFormed is
    // cleared or any error was recorded.
    bool wellFormed = document && parser->wellFormed && !run.firstError;
    xmlFreeParserCtxt(parser);
    if (!wellFormed) {
        xmlFreeDoc(document);
        return Failed(
            run.firstError.value_or(ParseFailure{kParseErrorBase, "The document could not be parsed", 0, 0}));
    }
    // Receives the input size; a non-empty result is the reason it refused, reported under the
    // entity-loop code with line and position 0.
    std::string refusal = xml_entities::SubstituteInternalEntities(document, bytes.size());
    if (!refusal.empty()) {
        xmlFreeDoc(document);
        return Failed({kParseErrorBase + XML_ERR_ENTITY_LOOP, refusal, 0, 0});
    }
    if (!settings.preserveWhiteSpace) DropWhitespaceText(document);
    // The declaration is looked for in the raw bytes because libxml2 keeps no node for it in the
    // tree.
    if (auto declaration = DeclarationData(bytes)) AddDeclarationNode(document, *declaration);
    ParseResult result;
    result.document = document;
    return result;
}

std::string DescribeFailure(const ParseFailure& failure)
{
    return failure.reason + " (line " + std::to_string(failure.line) + ", position " +
           std::to_string(failure.position) + ")";
}

}  // namespace xml_parser
