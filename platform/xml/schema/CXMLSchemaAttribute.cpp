/*
 * Represents one attribute declaration. Its name comes from the "name" attribute, and its
 * namespace from where it is declared and the schema's attributeFormDefault. Its type is resolved
 * again on every get_type call.
 */
#include "platform/xml/schema/CXMLSchemaAttribute.h"

#include "platform/xml/schema/CXMLSchemaSimpleType.h"

namespace {

// A global attribute, one whose parent is xs:schema, always takes the target namespace; a local
// one takes it only when qualified, and otherwise has no namespace.
std::string NamespaceOfAttribute(xmlNodePtr declaration)
{
    bool global = xml_schema_nodes::IsXsd(declaration->parent, "schema");
    if (global || xml_schema_nodes::IsQualified(declaration, "attributeFormDefault"))
        return xml_schema_nodes::TargetNamespaceOf(declaration);
    return "";
}

}  // namespace

CXMLSchemaAttribute::CXMLSchemaAttribute(XmlSchemaSet& set, ISchema* schema, xmlNodePtr declaration)
    : XmlSchemaComponent(set, schema, xml_schema_nodes::Attribute(declaration, "name").value_or(""),
                         NamespaceOfAttribute(declaration)),
      declaration_(declaration)
{
}

// The "type" attribute, else the inline simple type, else anySimpleType.
ISchemaType* CXMLSchemaAttribute::declaredType() const
{
    if (auto typeName = xml_schema_nodes::QNameAttribute(declaration_, "type")) {
        ISchemaType* named = set().findType(*typeName);
        // A type name that the set cannot resolve yields anySimpleType rather than an error.
        return named ? named : set().anySimpleType();
    }
    xmlNodePtr inlineType = xml_schema_nodes::FirstXsdChildOf(declaration_, {"simpleType"});
    // The inline type is obtained under this attribute's own schema.
    if (inlineType) return set().componentAt<CXMLSchemaSimpleType>(schema(), inlineType);
    return set().anySimpleType();
}

HRESULT CXMLSchemaAttribute::get_type(ISchemaType** type)
{
    return ReturnInterface(ComPtr<ISchemaType>(declaredType()), type);
}
