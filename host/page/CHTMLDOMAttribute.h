#pragma once
#include <string>

#include "host/page/CHTMLElement.h"
#include "platform/browser/IHTMLDOMAttribute.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// One attribute of an element, read and written through the element, so it
// always shows the element's current value.
class CHTMLDOMAttribute final : public ComObject<DispatchObject<CHTMLDOMAttribute, IHTMLDOMAttribute>> {
public:
    CHTMLDOMAttribute(ComPtr<CHTMLElement> element, std::string name);

    static const DispatchTable<CHTMLDOMAttribute>& Members();

    HRESULT get_nodeName(BStr* name) override;
    HRESULT get_nodeValue(Variant* value) override;
    HRESULT put_nodeValue(const Variant& value) override;
    HRESULT get_specified(VARIANT_BOOL* specified) override;

private:
    ComPtr<CHTMLElement> element_;
    std::string name_;
};
