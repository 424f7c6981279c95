/*
 * Wraps one of libxml2's predefined schema types as an ISchemaType of an XmlSchemaSet. isValid
 * passes the text to libxml2's predefined-type check, except for anyType and anySimpleType, which
 * accept any text.
 */
#include "platform/xml/schema/CXMLSchemaBuiltinType.h"

#include "platform/xml/dom/XmlText.h"
#include "platform/xml/schema/CXMLSchemaItemCollection.h"

CXMLSchemaBuiltinType::CXMLSchemaBuiltinType(XmlSchemaSet& set, const std::string& name,
                                             xmlSchemaTypePtr type)
    : XmlSchemaComponent(set, nullptr, name, xml_schema_nodes::kXsdNamespace),
      type_(type),
      acceptsAnything_(name == "anyType" || name == "anySimpleType")
{
}

HRESULT CXMLSchemaBuiltinType::get_baseTypes(ISchemaItemCollection** baseTypes)
{
    // Built-in types report an empty list of bases, so the collection's length is 0.
    return CXMLSchemaItemCollection::Return(set(), {}, baseTypes);
}

HRESULT CXMLSchemaBuiltinType::isValid(const BStr& text, VARIANT_BOOL* valid)
{
    if (!valid) return E_POINTER;
    if (acceptsAnything_) {
        *valid = VARIANT_TRUE;
        return S_OK;
    }
    // libxml2 reads the value as a NUL-terminated string, so text after an embedded NUL would go
    // unchecked; such text is refused here instead.
    if (text.str().find('\0') != std::string::npos) {
        *valid = VARIANT_FALSE;
        return S_OK;
    }
    xmlSchemaValPtr value = nullptr;
    // Only a result of 0 counts as valid; any other result, including an internal error, reads as
    // invalid.
    int outcome = xmlSchemaValPredefTypeNode(type_, xml_text::ToXml(text.str()), &value, nullptr);
    // The parsed value is needed only for the check and is freed at once.
    if (value) xmlSchemaFreeValue(value);
    *valid = ToVariantBool(outcome == 0);
    return S_OK;
}
