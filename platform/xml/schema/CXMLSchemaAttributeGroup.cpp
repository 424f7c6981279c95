/*
 * Represents a named attribute group; get_attributes collects the group's attributes from its
 * definition node on every call and returns them as a collection.
 */
#include "platform/xml/schema/CXMLSchemaAttributeGroup.h"

#include "platform/xml/schema/CXMLSchemaItemCollection.h"
#include "platform/xml/schema/XmlSchemaParticles.h"

CXMLSchemaAttributeGroup::CXMLSchemaAttributeGroup(XmlSchemaSet& set, ISchema* schema, xmlNodePtr definition)
    : XmlSchemaComponent(set, schema, xml_schema_nodes::Attribute(definition, "name").value_or(""),
                         xml_schema_nodes::TargetNamespaceOf(definition)),
      definition_(definition)
{
}

HRESULT CXMLSchemaAttributeGroup::get_attributes(ISchemaItemCollection** attributes)
{
    return CXMLSchemaItemCollection::Return(
        set(), xml_schema_particles::AttributesOf(set(), schema(), definition_), attributes);
}
