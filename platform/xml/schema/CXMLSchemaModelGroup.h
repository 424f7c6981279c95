#pragma once
#include <libxml/tree.h>

#include <optional>
#include <vector>

#include "platform/xml/schema/ISchemaModelGroup.h"
#include "platform/xml/schema/XmlSchemaComponent.h"

// A model group of a loaded schema: a sequence, choice or all; a named
// group (its particles are those of the compositor it holds); the content
// of a complex type's extension (the base type's model followed by the
// extension's own); or, without a definition, the empty group.
class CXMLSchemaModelGroup : public XmlSchemaComponent<ISchemaModelGroup> {
public:
    CXMLSchemaModelGroup(XmlSchemaSet& set, ISchema* schema, xmlNodePtr definition);

    HRESULT get_particles(ISchemaItemCollection** particles) override;

private:
    std::vector<ISchemaItem*> readParticles();
    std::vector<ISchemaItem*> extensionParticles();

    xmlNodePtr definition_;
    std::optional<std::vector<ISchemaItem*>> particles_;
};
