/*
 * Turns the direct schema-namespace children of a schema-document node into object-model items of
 * the set. Local declarations and compositors become components made once per node through
 * componentAt; ref attributes are resolved by qualified name through the set's find methods.
 * Nested compositors come back as model groups, not flattened, and children that match no branch
 * contribute nothing.
 */
#include "platform/xml/schema/XmlSchemaParticles.h"

#include "platform/xml/schema/CXMLSchemaAttribute.h"
#include "platform/xml/schema/CXMLSchemaElement.h"
#include "platform/xml/schema/CXMLSchemaModelGroup.h"
#include "platform/xml/schema/ISchemaAttributeGroup.h"
#include "platform/xml/schema/XmlSchemaNodes.h"
#include "platform/xml/schema/XmlSchemaSet.h"

using xml_schema_nodes::IsXsd;

namespace xml_schema_particles {

namespace {

bool IsCompositor(const xmlNode* node)
{
    return IsXsd(node, "sequence") || IsXsd(node, "choice") || IsXsd(node, "all");
}

template <class Found>
void AddReferenced(std::vector<ISchemaItem*>& items, Found* found)
{
    // An unresolved reference adds nothing, so the result can be shorter than the number of
    // children.
    if (found) items.push_back(found);
}

}  // namespace

std::vector<ISchemaItem*> ParticlesOf(XmlSchemaSet& set, ISchema* schema, xmlNodePtr compositor)
{
    std::vector<ISchemaItem*> items;
    for (xmlNodePtr child = xml_schema_nodes::FirstXsdChild(compositor); child;
         child = xml_schema_nodes::NextXsd(child->next)) {
        // A ref whose prefix is undeclared yields nullopt here even though the raw attribute is
        // present.
        auto reference = xml_schema_nodes::QNameAttribute(child, "ref");
        if (IsXsd(child, "element")) {
            // A ref that fails to resolve as a QName is dropped, not read as a local declaration,
            // because the second test still sees the raw attribute.
            if (reference)
                AddReferenced(items, set.findElement(*reference));
            else if (!xml_schema_nodes::Attribute(child, "ref"))
                items.push_back(set.componentAt<CXMLSchemaElement>(schema, child));
        } else if (IsXsd(child, "group")) {
            // A group without ref adds nothing here.
            if (reference) AddReferenced(items, set.findModelGroup(*reference));
        } else if (IsCompositor(child)) {
            // A nested sequence, choice or all is one item, its own particles read separately.
            items.push_back(set.componentAt<CXMLSchemaModelGroup>(schema, child));
        }
    }
    return items;
}

ISchemaModelGroup* OwnModelGroup(XmlSchemaSet& set, ISchema* schema, xmlNodePtr container)
{
    // Only the first such child counts, so a group placed before a sequence is the one returned.
    xmlNodePtr particle =
        xml_schema_nodes::FirstXsdChildOf(container, {"sequence", "choice", "all", "group"});
    if (!particle) return nullptr;
    // A compositor is made in place; a group is followed by its ref, and a group without a
    // resolvable ref gives null.
    if (IsCompositor(particle)) return set.componentAt<CXMLSchemaModelGroup>(schema, particle);
    auto reference = xml_schema_nodes::QNameAttribute(particle, "ref");
    return reference ? set.findModelGroup(*reference) : nullptr;
}

std::vector<ISchemaItem*> AttributesOf(XmlSchemaSet& set, ISchema* schema, xmlNodePtr container)
{
    std::vector<ISchemaItem*> items;
    for (xmlNodePtr child = xml_schema_nodes::FirstXsdChild(container); child;
         child = xml_schema_nodes::NextXsd(child->next)) {
        auto reference = xml_schema_nodes::QNameAttribute(child, "ref");
        if (IsXsd(child, "attribute")) {
            if (reference)
                AddReferenced(items, set.findAttribute(*reference));
            else if (!xml_schema_nodes::Attribute(child, "ref"))
                items.push_back(set.componentAt<CXMLSchemaAttribute>(schema, child));
        } else if (IsXsd(child, "attributeGroup") && reference) {
            // An attributeGroup without ref, such as a definition, adds nothing here.
            AddReferenced(items, set.findAttributeGroup(*reference));
        }
    }
    return items;
}

}  // namespace xml_schema_particles
