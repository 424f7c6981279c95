#pragma once
#include <libxml/tree.h>

#include <string_view>

// Edits of the libxml2 tree that keep node objects valid. libxml2's own
// linking functions merge adjacent text nodes and free one of them, which
// would pull a node out from under its node object, so linking is done here.
namespace xml_edit {

// The outermost ancestor (an attribute's element counts as its parent).
xmlNodePtr TopOf(xmlNodePtr node);
// Whether a node counts as part of a document tree rather than detached.
bool IsInDocumentTree(xmlNodePtr node);
// Whether a node object refers to the node, to anything below it, to one of
// its attributes or to one of its namespace declarations.
bool SubtreeHasNodeObjects(xmlNodePtr node);
// Whether `ancestor` is `node` or one of its ancestors.
bool IsAncestorOrSelf(xmlNodePtr ancestor, xmlNodePtr node);

// Unlinks a node (or attribute) and makes its namespace references
// independent of its former ancestors, which may later be freed.
void Detach(xmlNodePtr node);
// Links a detached node into `parent` before `reference` (null: at the end).
void LinkBefore(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr reference);
// Links a detached attribute to an element, binding its namespace to a
// declaration in scope there.
void LinkAttribute(xmlNodePtr element, xmlAttrPtr attribute);

// A namespace kept by the document itself, for detached attributes that
// have no element to carry a declaration.
xmlNsPtr DocumentLevelNamespace(xmlDocPtr document, const xmlChar* uri, const xmlChar* prefix);
// Whether the element, its attributes or its descendants use the declaration.
bool NamespaceInUse(xmlNodePtr element, xmlNsPtr declaration);

// A detached copy of an attribute in `document`, namespace kept (libxml2's
// copy drops it when there is no element to declare it on).
xmlAttrPtr CopyAttribute(xmlAttrPtr source, xmlDocPtr document);

// Replaces an attribute's value with literal text (no entity references).
void SetAttributeText(xmlAttrPtr attribute, std::string_view text);

}  // namespace xml_edit
