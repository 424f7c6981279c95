#pragma once
#include <libxml/tree.h>

#include <vector>

struct ISchema;
struct ISchemaItem;
struct ISchemaModelGroup;
class XmlSchemaSet;

// The items inside the parts of a schema document that hold particles or
// attribute uses. References become the global components they name;
// references that name nothing, and wildcards, are left out.
namespace xml_schema_particles {

// Element declarations and model groups directly inside a sequence, choice
// or all.
std::vector<ISchemaItem*> ParticlesOf(XmlSchemaSet& set, ISchema* schema, xmlNodePtr compositor);

// The model group that a complex type, extension or restriction holds
// directly (a compositor, or a named group by reference); null for none.
ISchemaModelGroup* OwnModelGroup(XmlSchemaSet& set, ISchema* schema, xmlNodePtr container);

// Attribute declarations and attribute groups directly inside a complex
// type, extension, restriction or attribute group.
std::vector<ISchemaItem*> AttributesOf(XmlSchemaSet& set, ISchema* schema, xmlNodePtr container);

}  // namespace xml_schema_particles
