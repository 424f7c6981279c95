/*
 * Exposes a fixed list of nodes as an IXMLDOMNodeList and through a dispatch table. get_item
 * checks the index. nextNode reads at cursor_ and advances only when a node came back, so past the
 * end it keeps giving S_FALSE and a null node until reset. Members builds its table once, with
 * item as the default member, plus length.
 */
#include "platform/xml/CXMLDOMNodeList.h"

#include "platform/xml/XmlVariants.h"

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
    // An index out of range gives S_FALSE with a null node, not a failure.
    if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return S_FALSE;
    return ReturnInterface(nodes_[static_cast<std::size_t>(index)], node);
}

HRESULT CXMLDOMNodeList::nextNode(IXMLDOMNode** node)
{
    HRESULT hr = get_item(static_cast<long>(cursor_), node);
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
    auto item = [](CXMLDOMNodeList& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
        Variant index;
        // The argument is converted to a 32-bit integer; a missing argument, or one that will not
        // convert, is a type mismatch.
        if (arguments.empty() || FAILED(arguments[0].changeType(VT_I4, index))) return DISP_E_TYPEMISMATCH;
        ComPtr<IXMLDOMNode> node;
        HRESULT hr = self.get_item(index.asInt(), node.put());
        if (FAILED(hr)) return hr;
        *result = xml_variant::FromNode(node);
        return S_OK;  // past the end is a null item, not a failure
    };
    static const DispatchTable<CXMLDOMNodeList> table{
        {DISPID_VALUE, "item", item, DispatchMemberKind::Method},
        {1, "length",
         [](CXMLDOMNodeList& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = Variant(static_cast<std::int32_t>(self.nodes_.size()));
             return S_OK;
         }},
    };
    return table;
}
