#pragma once
#include <libxml/tree.h>

#include "platform/xml/schema/ISchemaComplexType.h"
#include "platform/xml/schema/XmlSchemaComponent.h"

// A complex type of a loaded schema (xs:complexType, named or anonymous).
// Walks along its base types are loops that stop at a type seen before, so
// long or circular derivations cannot exhaust the stack.
class CXMLSchemaComplexType : public XmlSchemaComponent<ISchemaComplexType> {
public:
    CXMLSchemaComplexType(XmlSchemaSet& set, ISchema* schema, xmlNodePtr definition);

    HRESULT get_baseTypes(ISchemaItemCollection** baseTypes) override;
    HRESULT isValid(const BStr& text, VARIANT_BOOL* valid) override;
    HRESULT get_contentType(SCHEMACONTENTTYPE* contentType) override;
    HRESULT get_contentModel(ISchemaModelGroup** contentModel) override;
    HRESULT get_attributes(ISchemaItemCollection** attributes) override;

private:
    // The extension or restriction inside simpleContent or complexContent.
    xmlNodePtr derivation() const;
    // Where the type's own particles and attribute uses are.
    xmlNodePtr container() const;
    bool hasSimpleContent() const;
    bool isMixed() const;
    bool isExtension() const;
    ISchemaType* baseType() const;
    const CXMLSchemaComplexType* complexBase() const;
    SCHEMACONTENTTYPE contentType() const;

    xmlNodePtr definition_;
};
