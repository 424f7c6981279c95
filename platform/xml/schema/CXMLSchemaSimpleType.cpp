/*
 * Represents an xs:simpleType from a loaded schema. get_baseTypes reports the base of its
 * restriction, and isValid passes the definition node and the text to the set, which checks them
 * against its compiled schemas.
 */
#include "platform/xml/schema/CXMLSchemaSimpleType.h"

#include "platform/xml/schema/CXMLSchemaItemCollection.h"

CXMLSchemaSimpleType::CXMLSchemaSimpleType(XmlSchemaSet& set, ISchema* schema, xmlNodePtr definition)
    : XmlSchemaComponent(set, schema, xml_schema_nodes::Attribute(definition, "name").value_or(""),
                         xml_schema_nodes::TargetNamespaceOf(definition)),
      definition_(definition)
{
}

// The base of a restriction: its "base" attribute or its inline simple type.
ISchemaType* CXMLSchemaSimpleType::restrictionBase() const
{
    xmlNodePtr restriction = xml_schema_nodes::FirstXsdChildOf(definition_, {"restriction"});
    // A list or union has no restriction child, so it reports no base.
    if (!restriction) return nullptr;
    // The "base" attribute wins over an inline type; a name that does not resolve gives null, and
    // so an empty base list.
    if (auto base = xml_schema_nodes::QNameAttribute(restriction, "base")) return set().findType(*base);
    xmlNodePtr inlineBase = xml_schema_nodes::FirstXsdChildOf(restriction, {"simpleType"});
    return inlineBase ? set().componentAt<CXMLSchemaSimpleType>(schema(), inlineBase) : nullptr;
}

HRESULT CXMLSchemaSimpleType::get_baseTypes(ISchemaItemCollection** baseTypes)
{
    std::vector<ISchemaItem*> items;
    if (ISchemaType* base = restrictionBase()) items.push_back(base);
    return CXMLSchemaItemCollection::Return(set(), std::move(items), baseTypes);
}

HRESULT CXMLSchemaSimpleType::isValid(const BStr& text, VARIANT_BOOL* valid)
{
    if (!valid) return E_POINTER;
    *valid = ToVariantBool(set().isValid(definition_, text.str()));
    return S_OK;
}
