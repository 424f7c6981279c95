#pragma once
#include <libxml/xmlschemastypes.h>

#include "platform/xml/schema/ISchemaType.h"
#include "platform/xml/schema/XmlSchemaComponent.h"

// A built-in type of the XML Schema namespace. Values are checked directly
// by libxml2's built-in type checks; anyType and anySimpleType accept any
// text. It belongs to no loaded schema.
class CXMLSchemaBuiltinType : public XmlSchemaComponent<ISchemaType> {
public:
    CXMLSchemaBuiltinType(XmlSchemaSet& set, const std::string& name, xmlSchemaTypePtr type);

    HRESULT get_baseTypes(ISchemaItemCollection** baseTypes) override;
    HRESULT isValid(const BStr& text, VARIANT_BOOL* valid) override;

private:
    xmlSchemaTypePtr type_;
    bool acceptsAnything_;
};
