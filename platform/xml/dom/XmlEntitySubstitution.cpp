#include "platform/xml/dom/XmlEntitySubstitution.h"

#include <libxml/entities.h>

#include "platform/xml/dom/EntityExpansion.h"
#include "platform/xml/dom/XmlText.h"
#include "platform/xml/dom/XmlTreeEditing.h"

namespace xml_entities {

namespace {

// The internal entity a reference node stands for, or null.
xmlEntityPtr InternalEntityOf(xmlDocPtr document, xmlNodePtr reference)
{
    if (reference->type != XML_ENTITY_REF_NODE) return nullptr;
    xmlEntityPtr entity = xmlGetDocEntity(document, reference->name);
    return entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY ? entity : nullptr;
}

// The node after `node` in document order among the document's content
// (the document type declaration and the entities' own nodes left out);
// `descend` false skips the node's children.
xmlNodePtr NextInDocument(xmlNodePtr node, bool descend)
{
    if (descend && node->type == XML_ELEMENT_NODE && node->children) return node->children;
    while (node && !node->next) {
        node = node->parent;
        if (node && node->type == XML_DOCUMENT_NODE) return nullptr;
    }
    return node ? node->next : nullptr;
}

xmlNodePtr FirstInDocument(xmlDocPtr document)
{
    xmlNodePtr node = document->children;
    while (node && node->type == XML_DTD_NODE) node = node->next;
    return node;
}

bool IsSkipped(xmlNodePtr node)
{
    return node->type == XML_DTD_NODE;
}

// Every reference, in content and in attribute values, counted once.
bool WithinBudget(xmlDocPtr document, std::size_t inputSize, EntityExpansion& expansion)
{
    for (xmlNodePtr node = FirstInDocument(document); node; node = NextInDocument(node, true)) {
        if (IsSkipped(node)) continue;
        if (xmlEntityPtr entity = InternalEntityOf(document, node))
            if (!expansion.count(document, entity, inputSize)) return false;
        if (node->type != XML_ELEMENT_NODE) continue;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            for (xmlNodePtr part = attribute->children; part; part = part->next)
                if (xmlEntityPtr entity = InternalEntityOf(document, part))
                    if (!expansion.count(document, entity, inputSize)) return false;
    }
    return true;
}

void SubstituteInAttributes(xmlDocPtr document, xmlNodePtr element)
{
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        bool hasReference = false;
        for (xmlNodePtr part = attribute->children; part && !hasReference; part = part->next)
            hasReference = InternalEntityOf(document, part) != nullptr;
        if (!hasReference) continue;
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
        xml_edit::SetAttributeText(attribute, value ? reinterpret_cast<const char*>(value) : "");
        xmlFree(value);
    }
}

// The entity's nodes, copied in place of the reference; returns the first
// copy (where the walk goes on, so that references inside are replaced in
// turn), or the node after the reference when the entity is empty.
xmlNodePtr ReplaceReference(xmlDocPtr document, xmlNodePtr reference, xmlEntityPtr entity)
{
    xmlNodePtr copies = entity->children ? xmlDocCopyNodeList(document, entity->children) : nullptr;
    xmlNodePtr parent = reference->parent;
    for (xmlNodePtr copy = copies; copy;) {
        xmlNodePtr next = copy->next;
        copy->next = copy->prev = nullptr;
        copy->parent = nullptr;
        xml_edit::LinkBefore(parent, copy, reference);
        copy = next;
    }
    xmlNodePtr after = copies ? copies : NextInDocument(reference, false);
    xmlUnlinkNode(reference);
    xmlFreeNode(reference);
    return after;
}

// Text from entities lies beside the text around the references; each run
// of text nodes becomes one, as if the text had been written out.
void MergeAdjacentText(xmlDocPtr document)
{
    for (xmlNodePtr node = FirstInDocument(document); node; node = NextInDocument(node, true)) {
        while (node->type == XML_TEXT_NODE && node->next && node->next->type == XML_TEXT_NODE) {
            xmlNodePtr following = node->next;
            xmlNodeAddContent(node, following->content);
            xmlUnlinkNode(following);
            xmlFreeNode(following);
        }
    }
}

}  // namespace

std::string SubstituteInternalEntities(xmlDocPtr document, std::size_t inputSize)
{
    if (!document->intSubset) return "";
    EntityExpansion expansion;
    if (!WithinBudget(document, inputSize, expansion)) return expansion.refusal(inputSize);
    bool substituted = false;
    for (xmlNodePtr node = FirstInDocument(document); node;) {
        if (IsSkipped(node)) {
            node = NextInDocument(node, false);
            continue;
        }
        if (xmlEntityPtr entity = InternalEntityOf(document, node)) {
            node = ReplaceReference(document, node, entity);
            substituted = true;
            continue;
        }
        if (node->type == XML_ELEMENT_NODE) SubstituteInAttributes(document, node);
        node = NextInDocument(node, true);
    }
    if (substituted) MergeAdjacentText(document);
    return "";
}

}  // namespace xml_entities
