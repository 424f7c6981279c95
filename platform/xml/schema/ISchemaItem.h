#pragma once
#include <string>

#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/IUnknown.h"

struct ISchema;

// A named part of a schema: a type, a declaration, a group or the schema
// itself. Anonymous types and model groups have the empty name.
struct ISchemaItem : IUnknown {
    static constexpr IID iid{0x7d32a7ee, 0x56a6, 0x4dd7, {0x92, 0xe4, 0xec, 0x7e, 0xd2, 0x17, 0xd8, 0xc2}};
    using Base = IUnknown;

    virtual HRESULT get_name(BStr* name) = 0;
    // The namespace the item's name belongs to ("" for none).
    virtual HRESULT get_namespaceURI(BStr* namespaceURI) = 0;
    // The schema that declares the item; S_FALSE with null for the built-in
    // XML Schema types, which belong to no loaded schema.
    virtual HRESULT get_schema(ISchema** schema) = 0;

protected:
    ~ISchemaItem() = default;
};

namespace schema_item {

// An item's name and namespace as text; "" for a missing item.
template <class Item>
std::string NameOf(const ComPtr<Item>& item)
{
    BStr name;
    if (item) item->get_name(&name);
    return name.str();
}

template <class Item>
std::string NamespaceOf(const ComPtr<Item>& item)
{
    BStr namespaceURI;
    if (item) item->get_namespaceURI(&namespaceURI);
    return namespaceURI.str();
}

}  // namespace schema_item
