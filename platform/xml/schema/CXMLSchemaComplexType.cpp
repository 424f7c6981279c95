/*
 * Models an xs:complexType by reading its DOM definition node each time a property is asked for.
 * derivation finds the extension or restriction under simpleContent or complexContent, container
 * chooses the node that holds the type's own particles and attributes, and baseType resolves the
 * "base" QName through the set. contentType, isValid and get_attributes walk the chain of bases
 * with a set of types already seen, so a circular chain ends. Content models and attribute lists
 * come from the xml_schema_particles helpers and are returned as new item collections.
 */
#include "platform/xml/schema/CXMLSchemaComplexType.h"

#include <unordered_set>

#include "platform/xml/schema/CXMLSchemaItemCollection.h"
#include "platform/xml/schema/CXMLSchemaModelGroup.h"
#include "platform/xml/schema/XmlSchemaParticles.h"

using xml_schema_nodes::IsXsd;

namespace {

bool IsTrue(const std::optional<std::string>& value)
{
    // Only the schema boolean literals "true" and "1" count; "false", "0", any other text or a
    // missing attribute give false.
    return value && (*value == "true" || *value == "1");
}

}  // namespace

CXMLSchemaComplexType::CXMLSchemaComplexType(XmlSchemaSet& set, ISchema* schema, xmlNodePtr definition)
    : XmlSchemaComponent(set, schema, xml_schema_nodes::Attribute(definition, "name").value_or(""),
                         xml_schema_nodes::TargetNamespaceOf(definition)),
      definition_(definition)
{
}

xmlNodePtr CXMLSchemaComplexType::derivation() const
{
    xmlNodePtr content = xml_schema_nodes::FirstXsdChildOf(definition_, {"simpleContent", "complexContent"});
    return xml_schema_nodes::FirstXsdChildOf(content, {"extension", "restriction"});
}

xmlNodePtr CXMLSchemaComplexType::container() const
{
    xmlNodePtr derivedBy = derivation();
    // A type with neither simpleContent nor complexContent keeps its particles and attributes
    // directly in its definition.
    return derivedBy ? derivedBy : definition_;
}

bool CXMLSchemaComplexType::hasSimpleContent() const
{
    return xml_schema_nodes::FirstXsdChildOf(definition_, {"simpleContent"}) != nullptr;
}

bool CXMLSchemaComplexType::isMixed() const
{
    xmlNodePtr complexContent = xml_schema_nodes::FirstXsdChildOf(definition_, {"complexContent"});
    // "mixed" may be set on the complexType itself or on its complexContent; either one is enough.
    return IsTrue(xml_schema_nodes::Attribute(definition_, "mixed")) ||
           (complexContent && IsTrue(xml_schema_nodes::Attribute(complexContent, "mixed")));
}

bool CXMLSchemaComplexType::isExtension() const
{
    return IsXsd(derivation(), "extension");
}

ISchemaType* CXMLSchemaComplexType::baseType() const
{
    xmlNodePtr derivedBy = derivation();
    // An unresolvable base name gives null, the same as having no base.
    auto baseName = derivedBy ? xml_schema_nodes::QNameAttribute(derivedBy, "base") : std::nullopt;
    return baseName ? set().findType(*baseName) : nullptr;
}

const CXMLSchemaComplexType* CXMLSchemaComplexType::complexBase() const
{
    // Null when the base is simple, built-in or missing.
    return dynamic_cast<const CXMLSchemaComplexType*>(baseType());
}

// Simple content is text only; otherwise "mixed", then particles decide,
// looking through the bases an extension adds to.
SCHEMACONTENTTYPE CXMLSchemaComplexType::contentType() const
{
    // Example: A extends B and adds only attributes, and B holds a sequence. A passes none of the
    // three checks, the walk moves to B, B's sequence is found, and the result is ELEMENTONLY. A
    // restriction ends the walk after its own checks.
    std::unordered_set<const CXMLSchemaComplexType*> seen;
    for (const CXMLSchemaComplexType* type = this; type && seen.insert(type).second;
         type = type->isExtension() ? type->complexBase() : nullptr) {
        if (type->hasSimpleContent()) return SCHEMACONTENTTYPE_TEXTONLY;
        if (type->isMixed()) return SCHEMACONTENTTYPE_MIXED;
        if (xml_schema_nodes::FirstXsdChildOf(type->container(), {"sequence", "choice", "all", "group"}))
            return SCHEMACONTENTTYPE_ELEMENTONLY;
    }
    return SCHEMACONTENTTYPE_EMPTY;
}

HRESULT CXMLSchemaComplexType::get_baseTypes(ISchemaItemCollection** baseTypes)
{
    std::vector<ISchemaItem*> items;
    // A type with no derivation reports anyType as its base; a derivation whose base cannot be
    // resolved gives an empty list.
    if (!derivation())
        items.push_back(set().anyType());
    else if (ISchemaType* base = baseType())
        items.push_back(base);
    return CXMLSchemaItemCollection::Return(set(), std::move(items), baseTypes);
}

// Text-only content is checked against the first simple type down the
// chain of bases; facets of the complex types on the way are not applied.
HRESULT CXMLSchemaComplexType::isValid(const BStr& text, VARIANT_BOOL* valid)
{
    if (!valid) return E_POINTER;
    *valid = VARIANT_TRUE;
    // Other content types accept any text, and valid stays true.
    if (contentType() != SCHEMACONTENTTYPE_TEXTONLY) return S_OK;
    // this is seeded into seen, so a base chain that leads back to this type stops. The walk
    // follows complex bases to the first non-complex one. Example: C restricts B, and B has simple
    // content extending xs:string, so the text is checked by xs:string.
    std::unordered_set<const CXMLSchemaComplexType*> seen{this};
    ISchemaType* base = baseType();
    for (auto* complex = dynamic_cast<CXMLSchemaComplexType*>(base); complex && seen.insert(complex).second;
         complex = dynamic_cast<CXMLSchemaComplexType*>(base))
        base = complex->baseType();
    // When the walk stopped on a repeat, base is still complex and the text is accepted.
    if (!base || dynamic_cast<CXMLSchemaComplexType*>(base)) return S_OK;
    return base->isValid(text, valid);
}

HRESULT CXMLSchemaComplexType::get_contentType(SCHEMACONTENTTYPE* contentType)
{
    if (!contentType) return E_POINTER;
    *contentType = this->contentType();
    return S_OK;
}

HRESULT CXMLSchemaComplexType::get_contentModel(ISchemaModelGroup** contentModel)
{
    ISchemaModelGroup* model = nullptr;
    // When the base is complex, an extension's model is the group built on the derivation node,
    // whose particles combine the base's model and its own.
    if (hasSimpleContent())
        model = set().emptyModelGroup();
    else if (isExtension() && complexBase())
        model = set().componentAt<CXMLSchemaModelGroup>(schema(), derivation());
    else
        model = xml_schema_particles::OwnModelGroup(set(), schema(), container());
    // A null model is replaced by the empty group, so a successful call always hands out a group.
    return ReturnInterface(ComPtr<ISchemaModelGroup>(model ? model : set().emptyModelGroup()), contentModel);
}

// The type's own attribute uses, then those of each complex base in turn.
HRESULT CXMLSchemaComplexType::get_attributes(ISchemaItemCollection** attributes)
{
    std::vector<ISchemaItem*> items;
    std::unordered_set<const CXMLSchemaComplexType*> seen;
    // Unlike contentType, this walk follows restrictions as well as extensions.
    for (const CXMLSchemaComplexType* type = this; type && seen.insert(type).second;
         type = type->complexBase()) {
        std::vector<ISchemaItem*> own =
            xml_schema_particles::AttributesOf(set(), type->schema(), type->container());
        items.insert(items.end(), own.begin(), own.end());
    }
    return CXMLSchemaItemCollection::Return(set(), std::move(items), attributes);
}
