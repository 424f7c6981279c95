/*
 * A fixed list of item pointers handed out by the schema objects. The constructor adds a reference
 * to the set and the destructor releases it. The items share the set's count, so they stay usable
 * while the collection exists.
 */
#include "platform/xml/schema/CXMLSchemaItemCollection.h"

#include "platform/xml/schema/XmlSchemaSet.h"

CXMLSchemaItemCollection::CXMLSchemaItemCollection(XmlSchemaSet& set, std::vector<ISchemaItem*> items)
    : set_(set), items_(std::move(items))
{
    set_.addRef();
}

CXMLSchemaItemCollection::~CXMLSchemaItemCollection()
{
    set_.release();
}

HRESULT CXMLSchemaItemCollection::Return(XmlSchemaSet& set, std::vector<ISchemaItem*> items,
                                         ISchemaItemCollection** collection)
{
    if (!collection) return E_POINTER;
    return ReturnInterface(
        ComPtr<ISchemaItemCollection>(MakeObject<CXMLSchemaItemCollection>(set, std::move(items))),
        collection);
}

HRESULT CXMLSchemaItemCollection::get_length(long* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<long>(items_.size());
    return S_OK;
}

HRESULT CXMLSchemaItemCollection::get_item(long index, ISchemaItem** item)
{
    if (!item) return E_POINTER;
    *item = nullptr;
    // An out-of-range index gives S_FALSE with *item already cleared to null, not an error.
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return S_FALSE;
    // The items vector itself holds no references.
    return ReturnInterface(ComPtr<ISchemaItem>(items_[index]), item);
}
