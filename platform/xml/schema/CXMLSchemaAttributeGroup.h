/*
 * Declares a named attribute group component that keeps its definition node, from which it reads
 * its attributes when they are asked for.
 */
#pragma once
#include <libxml/tree.h>

#include "platform/xml/schema/ISchemaAttributeGroup.h"
#include "platform/xml/schema/XmlSchemaComponent.h"

// A named attribute group of a loaded schema.
class CXMLSchemaAttributeGroup : public XmlSchemaComponent<ISchemaAttributeGroup> {
public:
    CXMLSchemaAttributeGroup(XmlSchemaSet& set, ISchema* schema, xmlNodePtr definition);

    HRESULT get_attributes(ISchemaItemCollection** attributes) override;

private:
    xmlNodePtr definition_;
};
