#pragma once
#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

#include "platform/xml/schema/ISchema.h"
#include "platform/xml/schema/XmlSchemaComponent.h"

// One schema of a collection, over the set's private copy of its document.
// Its global components are read when it is made; their parts are read on
// first use.
class CXMLSchema : public XmlSchemaComponent<ISchema> {
public:
    // Takes over the document, whose root is the xs:schema element.
    CXMLSchema(XmlSchemaSet& set, xmlDocPtr document);
    ~CXMLSchema() override;

    xmlDocPtr document() const { return document_; }

    HRESULT get_targetNamespace(BStr* targetNamespace) override;
    HRESULT get_types(ISchemaItemCollection** types) override;
    HRESULT get_elements(ISchemaItemCollection** elements) override;
    HRESULT get_attributes(ISchemaItemCollection** attributes) override;

    // Global components by local name; null when absent.
    ISchemaType* typeNamed(const std::string& name) const;
    ISchemaElement* elementNamed(const std::string& name) const;
    ISchemaAttribute* attributeNamed(const std::string& name) const;
    ISchemaAttributeGroup* attributeGroupNamed(const std::string& name) const;
    ISchemaModelGroup* modelGroupNamed(const std::string& name) const;

private:
    template <class Component>
    struct Kind {
        std::vector<ISchemaItem*> inOrder;
        std::map<std::string, Component*> byName;
    };
    template <class T, class Component>
    void enter(Kind<Component>& kind, xmlNodePtr definition);
    void readGlobalComponents();

    xmlDocPtr document_;
    std::string targetNamespace_;
    Kind<ISchemaType> types_;
    Kind<ISchemaElement> elements_;
    Kind<ISchemaAttribute> attributes_;
    Kind<ISchemaAttributeGroup> attributeGroups_;
    Kind<ISchemaModelGroup> modelGroups_;
};
