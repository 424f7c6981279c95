#pragma once
#include <libxml/tree.h>

#include <string>
#include <string_view>

// Turns bytes into a libxml2 document the way every DOM load wants it:
// never fetching a DTD or an external entity, never touching the network,
// internal entities substituted and bounded against entity expansion,
// whitespace-only text dropped unless
// asked to keep it, and the XML declaration kept as a leading "xml"
// processing instruction.
namespace xml_parser {

struct ParseSettings {
    bool preserveWhiteSpace = false;
    // The text is already UTF-8 (loadXML): an encoding declaration inside
    // it is only kept as text, not acted on.
    bool alreadyDecoded = false;
    std::string url;  // the document's base URL, "" for none
};

struct ParseFailure {
    long code = 0;  // 0 after a success
    std::string reason;
    long line = 0;
    long position = 0;
};

struct ParseResult {
    xmlDocPtr document = nullptr;  // the caller owns it; null on failure
    ParseFailure failure;
};

ParseResult Parse(std::string_view bytes, const ParseSettings& settings);

// The message that a failed parse leaves as error information.
std::string DescribeFailure(const ParseFailure& failure);

}  // namespace xml_parser
