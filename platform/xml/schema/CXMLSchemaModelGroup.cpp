/*
 * Represents a model group: a compositor, a named xs:group, an extension's combined content, or
 * the empty group when the definition is null. get_particles reads the particles on first use and
 * caches them, and each call returns a new collection over that cached list.
 */
#include "platform/xml/schema/CXMLSchemaModelGroup.h"

#include "platform/xml/schema/CXMLSchemaItemCollection.h"
#include "platform/xml/schema/ISchemaComplexType.h"
#include "platform/xml/schema/XmlSchemaParticles.h"

using xml_schema_nodes::IsXsd;

namespace {

std::string NameOfGroup(xmlNodePtr definition)
{
    // Only a named xs:group has a name; compositors and extensions are anonymous.
    return IsXsd(definition, "group") ? xml_schema_nodes::Attribute(definition, "name").value_or("") : "";
}

}  // namespace

CXMLSchemaModelGroup::CXMLSchemaModelGroup(XmlSchemaSet& set, ISchema* schema, xmlNodePtr definition)
    : XmlSchemaComponent(set, schema, NameOfGroup(definition),
                         definition ? xml_schema_nodes::TargetNamespaceOf(definition) : ""),
      definition_(definition)
{
}

HRESULT CXMLSchemaModelGroup::get_particles(ISchemaItemCollection** particles)
{
    // Particles are read once; later calls reuse the cached vector.
    if (!particles_) particles_ = readParticles();
    return CXMLSchemaItemCollection::Return(set(), *particles_, particles);
}

std::vector<ISchemaItem*> CXMLSchemaModelGroup::readParticles()
{
    if (!definition_) return {};
    if (IsXsd(definition_, "extension")) return extensionParticles();
    // A named group's particles are those of its first sequence, choice or all child.
    xmlNodePtr compositor = IsXsd(definition_, "group") ? xml_schema_nodes::FirstXsdChildOf(
                                                              definition_, {"sequence", "choice", "all"})
                                                        : definition_;
    return xml_schema_particles::ParticlesOf(set(), schema(), compositor);
}

std::vector<ISchemaItem*> CXMLSchemaModelGroup::extensionParticles()
{
    std::vector<ISchemaItem*> items;
    auto baseName = xml_schema_nodes::QNameAttribute(definition_, "base");
    ComPtr<ISchemaComplexType> base =
        ComPtr<ISchemaType>(baseName ? set().findType(*baseName) : nullptr).query<ISchemaComplexType>();
    ComPtr<ISchemaModelGroup> baseModel;
    // The S_OK test skips a base without a model, and the check against this keeps the group out
    // of its own particle list.
    if (base && base->get_contentModel(baseModel.put()) == S_OK && baseModel.get() != this)
        items.push_back(baseModel.get());
    // The extension's own particles follow the base's model, so base content comes first.
    if (ISchemaModelGroup* own = xml_schema_particles::OwnModelGroup(set(), schema(), definition_))
        items.push_back(own);
    return items;
}
