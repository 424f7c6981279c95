#pragma once
#include <string>

#include "platform/com/ComObject.h"
#include "platform/xml/schema/ISchema.h"
#include "platform/xml/schema/XmlSchemaSet.h"

// The base of every schema object model object. The objects of one schema
// collection point at each other freely, so none of them counts references
// on its own: they all share the count of their XmlSchemaSet, which owns
// them and frees them together. The ISchemaItem members come from here.
template <class... Interfaces>
class XmlSchemaComponent : public ComObject<Interfaces...> {
public:
    ~XmlSchemaComponent() override = default;

    ULONG AddRef() override
    {
        set_.addRef();
        return 1;
    }
    ULONG Release() override
    {
        set_.release();
        return 1;
    }

    HRESULT get_name(BStr* name) override
    {
        if (!name) return E_POINTER;
        *name = BStr(name_);
        return S_OK;
    }
    HRESULT get_namespaceURI(BStr* namespaceURI) override
    {
        if (!namespaceURI) return E_POINTER;
        *namespaceURI = BStr(namespaceURI_);
        return S_OK;
    }
    HRESULT get_schema(ISchema** schema) override
    {
        return ReturnInterface(ComPtr<ISchema>(schema_), schema);
    }

protected:
    XmlSchemaComponent(XmlSchemaSet& set, ISchema* schema, std::string name, std::string namespaceURI)
        : set_(set), schema_(schema), name_(std::move(name)), namespaceURI_(std::move(namespaceURI))
    {
    }

    XmlSchemaSet& set() const { return set_; }
    ISchema* schema() const { return schema_; }
    const std::string& name() const { return name_; }

private:
    XmlSchemaSet& set_;
    ISchema* schema_;
    std::string name_;
    std::string namespaceURI_;
};
