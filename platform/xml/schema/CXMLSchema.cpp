/*
 * Wraps one loaded schema document and indexes its global components. The constructor takes the
 * target namespace from the root and walks the root's XSD children, entering each named
 * simpleType, complexType, element, attribute, attributeGroup and group into a per-kind map by
 * name and a list in document order, with each component obtained from the set through
 * componentAt. The getters hand those lists to item collections, and the *Named lookups answer by
 * local name. The destructor frees the document that those components' nodes came from.
 */
#include "platform/xml/schema/CXMLSchema.h"

#include "platform/xml/schema/CXMLSchemaAttribute.h"
#include "platform/xml/schema/CXMLSchemaAttributeGroup.h"
#include "platform/xml/schema/CXMLSchemaComplexType.h"
#include "platform/xml/schema/CXMLSchemaElement.h"
#include "platform/xml/schema/CXMLSchemaItemCollection.h"
#include "platform/xml/schema/CXMLSchemaModelGroup.h"
#include "platform/xml/schema/CXMLSchemaSimpleType.h"

using xml_schema_nodes::IsXsd;

namespace {

// Returns null when the name is absent, so callers can test for a missing global component.
template <class Component>
Component* Named(const std::map<std::string, Component*>& byName, const std::string& name)
{
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

}  // namespace

// The target namespace is read from the root twice: once as the namespace of this component
// itself, whose name is empty, and once for get_targetNamespace.
CXMLSchema::CXMLSchema(XmlSchemaSet& set, xmlDocPtr document)
    : XmlSchemaComponent(set, this, "", xml_schema_nodes::TargetNamespaceOf(xmlDocGetRootElement(document))),
      document_(document),
      targetNamespace_(xml_schema_nodes::TargetNamespaceOf(xmlDocGetRootElement(document)))
{
    // Runs in the constructor, so the name lookups and getters are complete as soon as the schema
    // exists.
    readGlobalComponents();
}

CXMLSchema::~CXMLSchema()
{
    // This schema owns the document, so nodes taken from it by components must not be used after
    // it is destroyed.
    xmlFreeDoc(document_);
}

template <class T, class Component>
void CXMLSchema::enter(Kind<Component>& kind, xmlNodePtr definition)
{
    std::optional<std::string> name = xml_schema_nodes::Attribute(definition, "name");
    // Unnamed definitions are skipped, and a repeated name keeps the first; simple and complex
    // types share one map, so for a simpleType "A" followed by a complexType "A" only the
    // simpleType is entered.
    if (!name || kind.byName.count(*name)) return;
    // The component is requested only after the name checks pass, so none is made for skipped
    // definitions.
    T* component = set().componentAt<T>(this, definition);
    kind.byName.emplace(*name, component);
    kind.inOrder.push_back(component);
}

void CXMLSchema::readGlobalComponents()
{
    xmlNodePtr schema = xmlDocGetRootElement(document_);
    for (xmlNodePtr child = xml_schema_nodes::FirstXsdChild(schema); child;
         child = xml_schema_nodes::NextXsd(child->next)) {
        // Any other XSD child of the schema element is passed over.
        if (IsXsd(child, "simpleType"))
            enter<CXMLSchemaSimpleType>(types_, child);
        else if (IsXsd(child, "complexType"))
            enter<CXMLSchemaComplexType>(types_, child);
        else if (IsXsd(child, "element"))
            enter<CXMLSchemaElement>(elements_, child);
        else if (IsXsd(child, "attribute"))
            enter<CXMLSchemaAttribute>(attributes_, child);
        else if (IsXsd(child, "attributeGroup"))
            enter<CXMLSchemaAttributeGroup>(attributeGroups_, child);
        else if (IsXsd(child, "group"))
            enter<CXMLSchemaModelGroup>(modelGroups_, child);
    }
}

HRESULT CXMLSchema::get_targetNamespace(BStr* targetNamespace)
{
    if (!targetNamespace) return E_POINTER;
    *targetNamespace = BStr(targetNamespace_);
    return S_OK;
}

HRESULT CXMLSchema::get_types(ISchemaItemCollection** types)
{
    // Simple and complex types come mixed in one list, in the order they were written.
    return CXMLSchemaItemCollection::Return(set(), types_.inOrder, types);
}

HRESULT CXMLSchema::get_elements(ISchemaItemCollection** elements)
{
    return CXMLSchemaItemCollection::Return(set(), elements_.inOrder, elements);
}

HRESULT CXMLSchema::get_attributes(ISchemaItemCollection** attributes)
{
    return CXMLSchemaItemCollection::Return(set(), attributes_.inOrder, attributes);
}

ISchemaType* CXMLSchema::typeNamed(const std::string& name) const
{
    // Only the local name is matched.
    return Named(types_.byName, name);
}
ISchemaElement* CXMLSchema::elementNamed(const std::string& name) const
{
    return Named(elements_.byName, name);
}
ISchemaAttribute* CXMLSchema::attributeNamed(const std::string& name) const
{
    return Named(attributes_.byName, name);
}
ISchemaAttributeGroup* CXMLSchema::attributeGroupNamed(const std::string& name) const
{
    return Named(attributeGroups_.byName, name);
}
ISchemaModelGroup* CXMLSchema::modelGroupNamed(const std::string& name) const
{
    return Named(modelGroups_.byName, name);
}
