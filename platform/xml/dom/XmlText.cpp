/*
 * Maps libxml2 nodes to the names, text and markup the DOM reports, and reads the XML declaration
 * that the parser keeps as a leading "xml" instruction. Serialisation writes through an
 * xmlOutputBuffer whose write callback appends to a std::string, optionally through an encoding
 * converter. LocalName and Prefix are derived by splitting NodeName's result at its colon.
 */
#include "platform/xml/dom/XmlText.h"

#include <libxml/xmlIO.h>

#include <memory>

namespace xml_text {

namespace {

struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

int AppendToString(void* context, const char* bytes, int length)
{
    static_cast<std::string*>(context)->append(bytes, static_cast<std::size_t>(length));
    // Returning the full length tells libxml2 every byte was taken; the string grows as needed.
    return length;
}

// An output buffer that appends to `out`, converting to `encoding`.
xmlOutputBufferPtr StringOutput(std::string& out, const char* encoding)
{
    // A null encoding, or a name libxml2 finds no handler for, leaves the converter null and the
    // bytes stay UTF-8.
    xmlCharEncodingHandlerPtr converter = encoding ? xmlFindCharEncodingHandler(encoding) : nullptr;
    return xmlOutputBufferCreateIO(AppendToString, nullptr, &out, converter);
}

std::string TrimLeadingSpace(std::string text)
{
    // libxml2 writes an attribute as ` name="value"` with a separating space in front; only that
    // one space is removed.
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

}  // namespace

std::string FromXml(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::string NodeName(const xmlNode* node)
{
    switch (node->type) {
        case XML_TEXT_NODE:
            return "#text";
        case XML_CDATA_SECTION_NODE:
            return "#cdata-section";
        case XML_COMMENT_NODE:
            return "#comment";
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return "#document";
        case XML_DOCUMENT_FRAG_NODE:
            return "#document-fragment";
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
            // The prefix comes from the node's namespace, not from the text that was parsed: name
            // "item" in a namespace with prefix "p" gives "p:item", and a default namespace with a
            // null prefix gives "item".
            if (node->ns && node->ns->prefix) return FromXml(node->ns->prefix) + ":" + FromXml(node->name);
            return FromXml(node->name);
        default:
            // Processing instructions give their target here, and entity references the name of
            // their entity.
            return FromXml(node->name);
    }
}

std::string LocalName(const xmlNode* node)
{
    std::string name = NodeName(node);
    if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) return name;
    std::size_t colon = name.find(':');
    // "p:item" gives "item"; other kinds keep the whole name, so "#text" is never split.
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string Prefix(const xmlNode* node)
{
    if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) return {};
    std::string name = NodeName(node);
    std::size_t colon = name.find(':');
    return colon == std::string::npos ? std::string() : name.substr(0, colon);
}

std::string NamespaceUri(const xmlNode* node)
{
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns)
        return FromXml(node->ns->href);
    return {};
}

std::string TextContent(const xmlNode* node)
{
    // xmlNodeGetContent allocates its result; the unique_ptr frees it with xmlFree, and a null
    // result becomes "".
    std::unique_ptr<xmlChar, XmlFree> content(xmlNodeGetContent(node));
    return FromXml(content.get());
}

std::string Serialize(xmlNodePtr node)
{
    std::string markup;
    xmlOutputBufferPtr output = StringOutput(markup, nullptr);
    // Level 0 and format 0 add no indentation or line breaks.
    xmlNodeDumpOutput(output, node->doc, node, 0, 0, nullptr);
    // Closing flushes any converted bytes into `markup` and frees the buffer, so `markup` is
    // complete only after this call.
    xmlOutputBufferClose(output);
    return node->type == XML_ATTRIBUTE_NODE ? TrimLeadingSpace(std::move(markup)) : markup;
}

std::string SerializeDocument(xmlDocPtr document, const char* encoding)
{
    std::string markup;
    xmlOutputBufferPtr output = StringOutput(markup, encoding);
    for (xmlNodePtr child = document->children; child; child = child->next) {
        // The top-level children include the leading "xml" instruction, so the declaration is
        // written as that node rather than produced from document fields.
        xmlNodeDumpOutput(output, document, child, 0, 0, encoding);
        xmlOutputBufferWrite(output, 1, "\n");
    }
    xmlOutputBufferClose(output);
    return markup;
}

std::string AttributeMarkup(std::string_view name, std::string_view value)
{
    std::string markup(name);
    markup += "=\"";
    // '>' and single quotes need no escaping inside double quotes; line breaks and tabs become
    // character references so a later parse does not turn them into spaces, e.g. a"b followed by a
    // newline gives name="a&quot;b&#10;".
    for (char c : value) {
        switch (c) {
            case '&':
                markup += "&amp;";
                break;
            case '<':
                markup += "&lt;";
                break;
            case '"':
                markup += "&quot;";
                break;
            case '\n':
                markup += "&#10;";
                break;
            case '\r':
                markup += "&#13;";
                break;
            case '\t':
                markup += "&#9;";
                break;
            default:
                markup += c;
        }
    }
    return markup + "\"";
}

bool IsXmlDeclaration(const xmlNode* node)
{
    // Only a first child of an XML document node qualifies; an "xml" instruction anywhere else is
    // treated as an ordinary instruction.
    return node && node->type == XML_PI_NODE && xmlStrEqual(node->name, BAD_CAST "xml") && node->parent &&
           node->parent->type == XML_DOCUMENT_NODE && !node->prev;
}

xmlNodePtr XmlDeclarationOf(xmlDocPtr document)
{
    return document && IsXmlDeclaration(document->children) ? document->children : nullptr;
}

std::string DeclaredEncoding(std::string_view data)
{
    // Takes the first "encoding" in the data and the text between the next quote and the next
    // quote of the same kind: "version='1.0' encoding=\"UTF-16\"" gives UTF-16, and an unclosed
    // quote gives "".
    std::size_t at = data.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t quote = data.find_first_of("'\"", at);
    if (quote == std::string_view::npos) return {};
    std::size_t end = data.find(data[quote], quote + 1);
    if (end == std::string_view::npos) return {};
    return std::string(data.substr(quote + 1, end - quote - 1));
}

}  // namespace xml_text
