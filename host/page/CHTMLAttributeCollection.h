#pragma once
#include "host/page/CHTMLElement.h"
#include "platform/browser/IHTMLAttributeCollection.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// The attributes of an element in the order the page wrote them, prefixed
// names ("ev:event", "xmlns:xf") included.
class CHTMLAttributeCollection final
    : public ComObject<DispatchObject<CHTMLAttributeCollection, IHTMLAttributeCollection>> {
public:
    explicit CHTMLAttributeCollection(ComPtr<CHTMLElement> element) : element_(std::move(element)) {}

    static const DispatchTable<CHTMLAttributeCollection>& Members();

    HRESULT get_length(std::int32_t* length) override;
    HRESULT item(const Variant& index, IDispatch** attribute) override;
    HRESULT getNamedItem(const BStr& name, IHTMLDOMAttribute** attribute) override;

private:
    ComPtr<CHTMLElement> element_;
};
