#pragma once
#include <libxml/tree.h>

#include <string>
#include <string_view>

// Names, text and serialisation of libxml2 nodes as the DOM shows them.
namespace xml_text {

std::string FromXml(const xmlChar* text);
inline const xmlChar* ToXml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// "prefix:local" or "local" for elements and attributes; "#text",
// "#comment", ... for the other kinds; the target of an instruction.
std::string NodeName(const xmlNode* node);
std::string LocalName(const xmlNode* node);
std::string Prefix(const xmlNode* node);
std::string NamespaceUri(const xmlNode* node);

// The concatenated text of the node and its descendants.
std::string TextContent(const xmlNode* node);

// The node's markup: attribute order and namespace declarations kept, no
// added indentation. An attribute gives `name="value"`.
std::string Serialize(xmlNodePtr node);
// Each top-level node followed by a line break; the XML declaration comes
// from a leading "xml" instruction when there is one. `encoding` (null for
// UTF-8) is the encoding of the bytes produced.
std::string SerializeDocument(xmlDocPtr document, const char* encoding);
// `name="value"` with the value escaped for a double-quoted attribute.
std::string AttributeMarkup(std::string_view name, std::string_view value);

// The leading "xml" instruction that stands for the XML declaration.
bool IsXmlDeclaration(const xmlNode* node);
xmlNodePtr XmlDeclarationOf(xmlDocPtr document);
// The encoding named by a declaration's data ("version='1.0' encoding='x'"),
// or "" when it names none.
std::string DeclaredEncoding(std::string_view declarationData);

}  // namespace xml_text
