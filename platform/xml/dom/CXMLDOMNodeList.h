#pragma once
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/dom/IXMLDOMNodeList.h"

// A fixed list of nodes, taken when the list was asked for. It holds its
// nodes, so they stay alive while the list does.
class CXMLDOMNodeList : public DispatchObject<CXMLDOMNodeList, ComObject<IXMLDOMNodeList>> {
public:
    explicit CXMLDOMNodeList(std::vector<ComPtr<IXMLDOMNode>> nodes);

    HRESULT get_length(long* length) override;
    HRESULT get_item(long index, IXMLDOMNode** node) override;
    HRESULT nextNode(IXMLDOMNode** node) override;
    HRESULT reset() override;

    // "length", and "item" (also the default member).
    static const DispatchTable<CXMLDOMNodeList>& Members();

private:
    std::vector<ComPtr<IXMLDOMNode>> nodes_;
    std::size_t cursor_ = 0;
};
