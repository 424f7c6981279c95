#pragma once
#include <libxml/tree.h>

#include "platform/xml/schema/ISchemaAttribute.h"
#include "platform/xml/schema/XmlSchemaComponent.h"

// An attribute declaration of a loaded schema, global or local.
class CXMLSchemaAttribute : public XmlSchemaComponent<ISchemaAttribute> {
public:
    CXMLSchemaAttribute(XmlSchemaSet& set, ISchema* schema, xmlNodePtr declaration);

    HRESULT get_type(ISchemaType** type) override;

private:
    ISchemaType* declaredType() const;

    xmlNodePtr declaration_;
};
