/*
 * Holds node references fixed at construction and hands them out by index; nextNode walks the same
 * vector with a cursor that reset puts back to zero. Members publishes get_item and get_length to
 * dispatch callers.
 */
#include "platform/xml/dom/CXMLDOMNodeList.h"

CXMLDOMNodeList::CXMLDOMNodeList(std::vector<ComPtr<IXMLDOMNode>> nodes) : nodes_(std::move(nodes)) {}

HRESULT CXMLDOMNodeList::get_length(long* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<long>(nodes_.size());
    return S_OK;
}

HRESULT CXMLDOMNodeList::get_item(long index, IXMLDOMNode** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    // Any index out of range, negative included, gives S_FALSE with a null node, not an error.
    if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return S_FALSE;
    return ReturnInterface(nodes_[static_cast<std::size_t>(index)], node);
}

HRESULT CXMLDOMNodeList::nextNode(IXMLDOMNode** node)
{
    HRESULT hr = get_item(static_cast<long>(cursor_), node);
    // The cursor moves only on a real item, so past the end nextNode keeps returning S_FALSE.
    if (hr == S_OK) ++cursor_;
    return hr;
}

HRESULT CXMLDOMNodeList::reset()
{
    cursor_ = 0;
    return S_OK;
}

const DispatchTable<CXMLDOMNodeList>& CXMLDOMNodeList::Members()
{
    using Self = CXMLDOMNodeList;
    // Past the end is a null item, not a failure.
    static const DispatchTable<Self> table{
        {DISPID_VALUE, "item", dispatch::Method(&Self::get_item)},
        {1, "length", dispatch::Getter(&Self::get_length)},
    };
    return table;
}
