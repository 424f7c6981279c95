#pragma once
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/schema/IXMLDOMSchemaCollection2.h"

class XmlSchemaSet;

// A schema collection ("Msxml2.XMLSchemaCache.4.0", "Msxml2.XMLSchemaCache"):
// the COM face of an XmlSchemaSet. Scripts reach add, length, namespaceURI
// and getSchema by name.
class CXMLSchemaCollection
    : public DispatchObject<CXMLSchemaCollection, ComObject<IXMLDOMSchemaCollection2>> {
public:
    static const CLSID clsid;

    CXMLSchemaCollection();
    ~CXMLSchemaCollection() override;

    HRESULT add(const BStr& namespaceURI, const Variant& schema) override;
    HRESULT get_length(long* length) override;
    HRESULT get_namespaceURI(long index, BStr* namespaceURI) override;
    HRESULT getSchema(const BStr& namespaceURI, ISchema** schema) override;

    static const DispatchTable<CXMLSchemaCollection>& Members();

private:
    XmlSchemaSet& set_;
};
