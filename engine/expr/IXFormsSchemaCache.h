#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

// The datatype layer of one model: the model's schema collection, the
// built-in datatypes, and the type of each instance node, against which the
// node's text is checked.
struct IXFormsSchemaCache : IDispatch {
    static constexpr IID iid{0xb711bc2c, 0x29bd, 0x43a8, {0x8b, 0xb9, 0x74, 0x23, 0x68, 0x26, 0xdb, 0xf5}};
    using Base = IDispatch;

    // The user's schema collection, to which the model adds its schemas.
    virtual HRESULT get_SchemaCache(IUnknown** collection) = 0;
    // Forgets every node's type; the schemas stay.
    virtual HRESULT ClearCache() = 0;
    // Types the elements and attributes of an instance document from the
    // user's schemas and xsi:type attributes. E_INVALIDARG for a non-document.
    virtual HRESULT BuildCache(IUnknown* document) = 0;
    // Records the named type for the node; E_FAIL when there is no such type.
    virtual HRESULT AttachDatatype(IUnknown* node, const BStr& typeName, const BStr& namespaceURI) = 0;
    // Whether the node's text is valid for its type (true when untyped).
    virtual HRESULT ValidateNode(IUnknown* node, VARIANT_BOOL* valid) = 0;
    virtual HRESULT ValidateDocument(IUnknown* document, VARIANT_BOOL* valid) = 0;
    // The recorded type; S_FALSE and null when the node has none.
    virtual HRESULT GetNodeType(IUnknown* node, IUnknown** type) = 0;

protected:
    ~IXFormsSchemaCache() = default;
};

inline constexpr CLSID CLSID_XFormsSchemaCache{
    0xd647b293, 0xc7d3, 0x4431, {0x93, 0x3a, 0x1e, 0xf3, 0x08, 0x45, 0x62, 0xe2}};
inline constexpr const char* kXFormsSchemaCacheProgId = "vqmdg.XFormsSchemaCache";
