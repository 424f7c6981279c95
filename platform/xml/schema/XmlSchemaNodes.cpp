/*
 * Helpers for walking a libxml2 tree of an XML Schema document. They recognise elements of the
 * schema namespace, skip other sibling nodes such as text, comments and foreign elements, and read
 * unprefixed attributes as strings. They also resolve QName attributes through the namespace
 * declarations in scope, and find the enclosing xs:schema for target namespace and form defaults.
 * SubtreeDepth measures nesting without recursion, so a tree can be checked before anything
 * recurses over it.
 */
#include "platform/xml/schema/XmlSchemaNodes.h"

#include <algorithm>
#include <cstring>

#include "platform/text/CharacterClasses.h"
#include "platform/xml/dom/XmlText.h"

namespace xml_schema_nodes {

bool IsXsd(const xmlNode* node, const char* localName)
{
    // The namespace is compared by URI, so any prefix bound to the schema namespace matches.
    if (!node || node->type != XML_ELEMENT_NODE || !node->ns || !node->ns->href) return false;
    if (std::strcmp(reinterpret_cast<const char*>(node->ns->href), kXsdNamespace) != 0) return false;
    // A null localName accepts every element of the namespace.
    return !localName || std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

xmlNodePtr NextXsd(xmlNodePtr node)
{
    while (node && !IsXsd(node)) node = node->next;
    return node;
}

xmlNodePtr FirstXsdChild(const xmlNode* parent)
{
    return parent ? NextXsd(parent->children) : nullptr;
}

xmlNodePtr FirstXsdChildOf(const xmlNode* parent, std::initializer_list<const char*> localNames)
{
    // Children are scanned in document order, so the earliest matching child wins, whichever
    // listed name it matches.
    for (xmlNodePtr child = FirstXsdChild(parent); child; child = NextXsd(child->next)) {
        for (const char* name : localNames) {
            if (IsXsd(child, name)) return child;
        }
    }
    return nullptr;
}

std::optional<std::string> Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetNoNsProp(node, BAD_CAST name);
    if (!value) return std::nullopt;
    std::string text = xml_text::FromXml(value);
    xmlFree(value);
    return text;
}

std::optional<QualifiedName> QNameAttribute(xmlNodePtr node, const char* name)
{
    std::optional<std::string> value = Attribute(node, name);
    if (!value) return std::nullopt;
    // Surrounding XML whitespace is ignored, so " xs:string " splits into prefix "xs" and local
    // name "string".
    std::string qname(character_class::Trim(*value, character_class::IsXmlWhitespace));
    if (qname.empty()) return std::nullopt;
    std::size_t colon = qname.find(':');
    std::string prefix = colon == std::string::npos ? "" : qname.substr(0, colon);
    std::string local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    // A null prefix makes xmlSearchNs look for the default namespace. An unprefixed name with no
    // default declaration gets an empty namespace URI, while an undeclared prefix rejects the
    // whole value.
    xmlNsPtr declaration = xmlSearchNs(node->doc, node, prefix.empty() ? nullptr : xml_text::ToXml(prefix));
    if (!declaration && !prefix.empty()) return std::nullopt;
    return QualifiedName{declaration ? xml_text::FromXml(declaration->href) : "", local};
}

xmlNodePtr SchemaElementOf(xmlNodePtr node)
{
    while (node && !IsXsd(node, "schema")) node = node->parent;
    return node;
}

std::string TargetNamespaceOf(xmlNodePtr node)
{
    xmlNodePtr schema = SchemaElementOf(node);
    return schema ? Attribute(schema, "targetNamespace").value_or("") : "";
}

bool IsQualified(xmlNodePtr declaration, const char* formDefaultAttribute)
{
    std::optional<std::string> form = Attribute(declaration, "form");
    // With no form of its own, the declaration takes the schema's default attribute. Anything
    // other than exactly "qualified", including absence, counts as unqualified.
    if (!form) form = Attribute(SchemaElementOf(declaration), formDefaultAttribute);
    return form && *form == "qualified";
}

int SubtreeDepth(const xmlNode* element, int limit)
{
    // Depth-first walk that descends only through elements but counts any child node, text
    // included, as a level. It climbs back up through parent links and stops once deepest exceeds
    // limit, so the result is at most limit + 1. An element holding a child that holds a
    // grandchild gives 3.
    int depth = 1, deepest = 1;
    const xmlNode* node = element;
    while (node && deepest <= limit) {
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Climb until an ancestor has a next sibling; reaching the starting element ends the walk
        // without visiting its siblings.
        while (node != element && !node->next) {
            node = node->parent;
            --depth;
        }
        if (node == element) break;
        node = node->next;
    }
    return deepest;
}

}  // namespace xml_schema_nodes
