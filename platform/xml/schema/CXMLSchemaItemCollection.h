#pragma once
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/xml/schema/ISchemaItemCollection.h"

class XmlSchemaSet;

// A fixed list of schema items of one set; it keeps the set alive.
class CXMLSchemaItemCollection : public ComObject<ISchemaItemCollection> {
public:
    CXMLSchemaItemCollection(XmlSchemaSet& set, std::vector<ISchemaItem*> items);
    ~CXMLSchemaItemCollection() override;

    // Hands out a new collection over the items.
    static HRESULT Return(XmlSchemaSet& set, std::vector<ISchemaItem*> items,
                          ISchemaItemCollection** collection);

    HRESULT get_length(long* length) override;
    HRESULT get_item(long index, ISchemaItem** item) override;

private:
    XmlSchemaSet& set_;
    std::vector<ISchemaItem*> items_;
};
