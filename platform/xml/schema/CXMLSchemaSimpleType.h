#pragma once
#include <libxml/tree.h>

#include "platform/xml/schema/ISchemaType.h"
#include "platform/xml/schema/XmlSchemaComponent.h"

// A simple type defined in a loaded schema (xs:simpleType, named or
// anonymous). Values are checked by the set's compiled schemas.
class CXMLSchemaSimpleType : public XmlSchemaComponent<ISchemaType> {
public:
    CXMLSchemaSimpleType(XmlSchemaSet& set, ISchema* schema, xmlNodePtr definition);

    HRESULT get_baseTypes(ISchemaItemCollection** baseTypes) override;
    HRESULT isValid(const BStr& text, VARIANT_BOOL* valid) override;

private:
    ISchemaType* restrictionBase() const;

    xmlNodePtr definition_;
};
