#pragma once
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"

class CXMLDOMNode;

// The attributes of an element, read live from the element: its namespace
// declarations first (as "xmlns" / "xmlns:p" attributes), then its ordinary
// attributes, each group in document order.
class CXMLDOMNamedNodeMap : public DispatchObject<CXMLDOMNamedNodeMap, ComObject<IXMLDOMNamedNodeMap>> {
public:
    explicit CXMLDOMNamedNodeMap(ComPtr<CXMLDOMNode> element);
    ~CXMLDOMNamedNodeMap() override;

    HRESULT get_length(long* length) override;
    HRESULT get_item(long index, IXMLDOMNode** node) override;
    HRESULT getNamedItem(const BStr& name, IXMLDOMNode** node) override;
    HRESULT getQualifiedItem(const BStr& baseName, const BStr& namespaceURI, IXMLDOMNode** node) override;
    HRESULT setNamedItem(IXMLDOMNode* attribute, IXMLDOMNode** added) override;
    HRESULT removeNamedItem(const BStr& name, IXMLDOMNode** removed) override;

    // "length", "item" (the default member) and "getNamedItem".
    static const DispatchTable<CXMLDOMNamedNodeMap>& Members();

private:
    std::vector<ComPtr<IXMLDOMNode>> items();

    ComPtr<CXMLDOMNode> element_;
};
