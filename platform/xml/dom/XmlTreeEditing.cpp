/*
 * Splices nodes and keeps namespace bookkeeping on libxml2 trees, done by hand so that no node is
 * merged or freed behind a node object's back. AnyInSubtree is the single traversal, and the
 * ownership and namespace checks are visitors over it. Detach, LinkAttribute and CopyAttribute
 * keep every namespace an attribute or element points at owned by something that outlives it. That
 * owner is a declaration inside the subtree, one in scope at the new element, or a document-level
 * entry from DocumentLevelNamespace.
 */
#include "platform/xml/dom/XmlTreeEditing.h"

#include <string>

namespace xml_edit {

namespace {

// Node kinds whose `children` are their own content; an entity reference's
// children belong to the entity declaration and a DTD's to the DTD.
bool OwnsChildren(const xmlNode* node)
{
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_DOCUMENT_FRAG_NODE:
        case XML_DOCUMENT_NODE:
        case XML_ATTRIBUTE_NODE:
            return true;
        default:
            return false;
    }
}

// Visits `root` and everything below it in document order, attributes
// included, until the visitor returns true.
template <class Visitor>
bool AnyInSubtree(xmlNodePtr root, Visitor visit)
{
    // Iterative over children and recursive over attributes: each node is visited, then its
    // attributes and their text, then its children.
    xmlNodePtr node = root;
    while (node) {
        if (visit(node)) return true;
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                if (AnyInSubtree(reinterpret_cast<xmlNodePtr>(attribute), visit)) return true;
            }
        }
        if (OwnsChildren(node) && node->children) {
            node = node->children;
            continue;
        }
        while (node != root && !node->next) node = node->parent;
        if (node == root) break;
        node = node->next;
    }
    return false;
}

bool DeclaredOnPath(xmlNsPtr ns, xmlNodePtr from, xmlNodePtr root)
{
    // Walks from the attribute's element up to and including root; declarations above root belong
    // to former ancestors and do not count, and a null start gives false.
    for (xmlNodePtr node = from; node; node = node->parent) {
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlNsPtr declared = node->nsDef; declared; declared = declared->next) {
                if (declared == ns) return true;
            }
        }
        if (node == root) break;
    }
    return false;
}

// Points an attribute that lost its element at a namespace the document keeps.
void RebindToDocument(xmlAttrPtr attribute)
{
    // Without this the attribute would still point at a declaration held by the element it left,
    // which may be freed with that element.
    if (attribute->ns && attribute->doc)
        attribute->ns = DocumentLevelNamespace(attribute->doc, attribute->ns->href, attribute->ns->prefix);
}

}  // namespace

xmlNodePtr TopOf(xmlNodePtr node)
{
    while (node->parent) node = node->parent;
    return node;
}

bool IsInDocumentTree(xmlNodePtr node)
{
    xmlNodePtr top = TopOf(node);
    return top->type == XML_DOCUMENT_NODE || top->type == XML_HTML_DOCUMENT_NODE;
}

bool SubtreeHasNodeObjects(xmlNodePtr node)
{
    return AnyInSubtree(node, [](xmlNodePtr candidate) {
        // A node object can sit in _private of any node kind, attributes included; elements are
        // also checked for objects on their namespace declarations.
        if (candidate->_private) return true;
        if (candidate->type != XML_ELEMENT_NODE) return false;
        for (xmlNsPtr declared = candidate->nsDef; declared; declared = declared->next) {
            if (declared->_private) return true;
        }
        return false;
    });
}

bool IsAncestorOrSelf(xmlNodePtr ancestor, xmlNodePtr node)
{
    for (; node; node = node->parent) {
        // A null node gives false, and `ancestor` equal to `node` gives true.
        if (node == ancestor) return true;
    }
    return false;
}

void Detach(xmlNodePtr node)
{
    xmlUnlinkNode(node);
    if (node->type == XML_ATTRIBUTE_NODE) {
        RebindToDocument(reinterpret_cast<xmlAttrPtr>(node));
    } else if (node->type == XML_ELEMENT_NODE && node->doc) {
        // Declarations the subtree used from its former ancestors are
        // re-declared on its root.
        xmlReconciliateNs(node->doc, node);
        // Attributes whose namespace is not declared between their element and the detached root
        // get a document-level entry instead; one already at document level is matched to that
        // same entry.
        AnyInSubtree(node, [node](xmlNodePtr candidate) {
            if (candidate->type == XML_ATTRIBUTE_NODE && candidate->ns &&
                !DeclaredOnPath(candidate->ns, candidate->parent, node))
                RebindToDocument(reinterpret_cast<xmlAttrPtr>(candidate));
            return false;
        });
    }
}

void LinkBefore(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr reference)
{
    // `child` must already be unlinked, because its old sibling links are overwritten, not
    // repaired, and its doc is not changed. With children A, B, LinkBefore(parent, C, B) gives A,
    // C, B and leaves last at B; with a null reference C becomes the new last.
    child->parent = parent;
    if (reference) {
        child->next = reference;
        child->prev = reference->prev;
        if (reference->prev)
            reference->prev->next = child;
        else
            parent->children = child;
        reference->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    }
}

void LinkAttribute(xmlNodePtr element, xmlAttrPtr attribute)
{
    attribute->parent = element;
    attribute->next = nullptr;
    attribute->prev = nullptr;
    // The attribute goes to the end of the list, after every existing attribute.
    if (!element->properties) {
        element->properties = attribute;
    } else {
        xmlAttrPtr last = element->properties;
        while (last->next) last = last->next;
        last->next = attribute;
        attribute->prev = last;
    }
    // An unprefixed attribute never takes the default namespace; it keeps
    // the document-level binding.
    if (!attribute->ns || !attribute->ns->prefix) return;
    xmlNsPtr inScope = xmlSearchNs(element->doc, element, attribute->ns->prefix);
    // A declaration of the same prefix and URI in scope is reused; when the prefix has no
    // declaration in scope, one is added on the element itself.
    if (inScope && xmlStrEqual(inScope->href, attribute->ns->href))
        attribute->ns = inScope;
    else if (!inScope)
        attribute->ns = xmlNewNs(element, attribute->ns->href, attribute->ns->prefix);
}

xmlNsPtr DocumentLevelNamespace(xmlDocPtr document, const xmlChar* uri, const xmlChar* prefix)
{
    // The first document-level namespace must be the predefined "xml" one,
    // which libxml2 looks for there.
    xmlNsPtr predefined = xmlSearchNs(document, reinterpret_cast<xmlNodePtr>(document), BAD_CAST "xml");
    // Asking for the "xml" prefix returns the predefined namespace rather than adding an entry.
    if (xmlStrEqual(prefix, BAD_CAST "xml")) return predefined;
    xmlNsPtr* slot = &document->oldNs;
    // Entries match on both URI and prefix, and new ones are appended so the predefined one stays
    // first; two detached attributes with the same prefix and URI share one entry.
    for (; *slot; slot = &(*slot)->next) {
        if (xmlStrEqual((*slot)->href, uri) && xmlStrEqual((*slot)->prefix, prefix)) return *slot;
    }
    *slot = xmlNewNs(nullptr, uri, prefix);
    return *slot;
}

bool NamespaceInUse(xmlNodePtr element, xmlNsPtr declaration)
{
    return AnyInSubtree(element, [declaration](xmlNodePtr candidate) {
        // Compared by pointer: another declaration of the same URI does not count as use of this
        // one.
        return (candidate->type == XML_ELEMENT_NODE || candidate->type == XML_ATTRIBUTE_NODE) &&
               candidate->ns == declaration;
    });
}

xmlAttrPtr CopyAttribute(xmlAttrPtr source, xmlDocPtr document)
{
    xmlAttrPtr copy = xmlNewDocProp(document, source->name, nullptr);
    if (!copy) return nullptr;
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(source));
    // The source's value is read as resolved text, so entity references in it become plain
    // characters in the copy.
    SetAttributeText(copy, value ? reinterpret_cast<const char*>(value) : "");
    xmlFree(value);
    // Kept at document level because the detached copy has no element to carry a declaration.
    if (source->ns) copy->ns = DocumentLevelNamespace(document, source->ns->href, source->ns->prefix);
    return copy;
}

void SetAttributeText(xmlAttrPtr attribute, std::string_view text)
{
    // The old value nodes are freed first; empty text leaves the attribute with no children.
    xmlFreeNodeList(attribute->children);
    attribute->children = attribute->last = nullptr;
    if (text.empty()) return;
    // Copied into a std::string because xmlNewDocText needs a NUL-terminated string, which a
    // string_view need not provide.
    std::string value(text);
    // A text node holds its characters literally, so "&amp;" stays those five characters.
    xmlNodePtr content = xmlNewDocText(attribute->doc, reinterpret_cast<const xmlChar*>(value.c_str()));
    content->parent = reinterpret_cast<xmlNodePtr>(attribute);
    attribute->children = attribute->last = content;
}

}  // namespace xml_edit
