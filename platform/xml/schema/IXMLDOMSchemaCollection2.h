#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"
#include "platform/xml/schema/ISchema.h"

// A set of XML Schemas, one per target namespace ("Msxml2.XMLSchemaCache.4.0").
struct IXMLDOMSchemaCollection2 : IDispatch {
    static constexpr IID iid{0xdc07f6e8, 0xa275, 0x4694, {0x90, 0x11, 0xde, 0xb8, 0x68, 0x35, 0x88, 0xbf}};
    using Base = IDispatch;

    // Adds a schema: a DOM document or element holding an xs:schema, or the
    // URL of a schema document (VT_BSTR). The schema is filed under its own
    // targetNamespace; a non-empty namespaceURI that differs from it is a
    // rejection. A schema for a namespace already present replaces it.
    // xs:import is honoured between schemas of the collection (imported ones
    // are added first); no schemaLocation is ever fetched. A rejection (an
    // unreadable document, not a schema, a schema that does not compile)
    // fails with error information saying why.
    virtual HRESULT add(const BStr& namespaceURI, const Variant& schema) = 0;
    virtual HRESULT get_length(long* length) = 0;
    // The target namespace of the index'th schema, in the order added.
    virtual HRESULT get_namespaceURI(long index, BStr* namespaceURI) = 0;
    // The schema for a namespace; S_FALSE with null when there is none.
    virtual HRESULT getSchema(const BStr& namespaceURI, ISchema** schema) = 0;

protected:
    ~IXMLDOMSchemaCollection2() = default;
};
