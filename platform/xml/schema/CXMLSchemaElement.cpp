/*
 * Represents an element declaration whose name and namespace are fixed when it is built. get_type
 * resolves the type from the declaration node on each call.
 */
#include "platform/xml/schema/CXMLSchemaElement.h"

#include "platform/xml/schema/CXMLSchemaComplexType.h"
#include "platform/xml/schema/CXMLSchemaSimpleType.h"

namespace {

std::string NamespaceOfElement(xmlNodePtr declaration)
{
    // A global declaration, whose parent is xs:schema, always takes the target namespace. A local
    // one takes it only when IsQualified reports so for elementFormDefault; otherwise its
    // namespace is empty.
    bool global = xml_schema_nodes::IsXsd(declaration->parent, "schema");
    if (global || xml_schema_nodes::IsQualified(declaration, "elementFormDefault"))
        return xml_schema_nodes::TargetNamespaceOf(declaration);
    return "";
}

}  // namespace

CXMLSchemaElement::CXMLSchemaElement(XmlSchemaSet& set, ISchema* schema, xmlNodePtr declaration)
    : XmlSchemaComponent(set, schema, xml_schema_nodes::Attribute(declaration, "name").value_or(""),
                         NamespaceOfElement(declaration)),
      declaration_(declaration)
{
}

// The "type" attribute, else the inline type, else anyType.
ISchemaType* CXMLSchemaElement::declaredType() const
{
    if (auto typeName = xml_schema_nodes::QNameAttribute(declaration_, "type")) {
        ISchemaType* named = set().findType(*typeName);
        // A type name that does not resolve falls back to anyType rather than null.
        return named ? named : set().anyType();
    }
    xmlNodePtr inlineType = xml_schema_nodes::FirstXsdChildOf(declaration_, {"simpleType", "complexType"});
    if (xml_schema_nodes::IsXsd(inlineType, "simpleType"))
        return set().componentAt<CXMLSchemaSimpleType>(schema(), inlineType);
    // The search found only simpleType or complexType, so anything left here is an inline
    // complexType.
    if (inlineType) return set().componentAt<CXMLSchemaComplexType>(schema(), inlineType);
    return set().anyType();
}

HRESULT CXMLSchemaElement::get_type(ISchemaType** type)
{
    return ReturnInterface(ComPtr<ISchemaType>(declaredType()), type);
}
