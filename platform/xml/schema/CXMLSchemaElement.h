#pragma once
#include <libxml/tree.h>

#include "platform/xml/schema/ISchemaElement.h"
#include "platform/xml/schema/XmlSchemaComponent.h"

// An element declaration of a loaded schema, global or local.
class CXMLSchemaElement : public XmlSchemaComponent<ISchemaElement> {
public:
    CXMLSchemaElement(XmlSchemaSet& set, ISchema* schema, xmlNodePtr declaration);

    HRESULT get_type(ISchemaType** type) override;

private:
    ISchemaType* declaredType() const;

    xmlNodePtr declaration_;
};
