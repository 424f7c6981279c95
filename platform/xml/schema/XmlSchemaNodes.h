#pragma once
#include <libxml/tree.h>

#include <initializer_list>
#include <optional>
#include <string>

// Reading the elements of an XML Schema document in libxml2 form.
namespace xml_schema_nodes {

inline constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

struct QualifiedName {
    std::string namespaceURI;
    std::string localName;
};

// An element of the XML Schema namespace, with this local name when one is given.
bool IsXsd(const xmlNode* node, const char* localName = nullptr);
// The next XML Schema element among the node and its following siblings.
xmlNodePtr NextXsd(xmlNodePtr node);
xmlNodePtr FirstXsdChild(const xmlNode* parent);
// The first child in the XML Schema namespace with one of the given local
// names (a null-terminated list).
xmlNodePtr FirstXsdChildOf(const xmlNode* parent, std::initializer_list<const char*> localNames);

// An unqualified attribute; nullopt when absent.
std::optional<std::string> Attribute(const xmlNode* node, const char* name);
// A QName-valued attribute resolved against the namespaces in scope on the
// node (an unprefixed name takes the default namespace). nullopt when absent
// or when its prefix is not declared.
std::optional<QualifiedName> QNameAttribute(xmlNodePtr node, const char* name);

// The schema element that holds the node.
xmlNodePtr SchemaElementOf(xmlNodePtr node);
std::string TargetNamespaceOf(xmlNodePtr node);

// Whether a local declaration is namespace-qualified: its "form", otherwise
// the schema's elementFormDefault or attributeFormDefault.
bool IsQualified(xmlNodePtr declaration, const char* formDefaultAttribute);

// The nesting depth of the element's subtree, the element counting 1;
// counting stops once `limit` is passed.
int SubtreeDepth(const xmlNode* element, int limit);

}  // namespace xml_schema_nodes
