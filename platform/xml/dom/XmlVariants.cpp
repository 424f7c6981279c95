/*
 * Converts script values (Variant) into the text and node arguments that DOM methods take, and
 * wraps nodes back into values. Refusals set error information through error_info::Fail.
 */
#include "platform/xml/dom/XmlVariants.h"

#include "platform/com/ErrorInfo.h"

namespace xml_variant {

HRESULT ToText(const Variant& value, std::string& text)
{
    // A null or empty value counts as empty text rather than as a type error.
    if (value.type() == VT_NULL || value.type() == VT_EMPTY) {
        text.clear();
        return S_OK;
    }
    Variant converted;
    if (FAILED(value.changeType(VT_BSTR, converted)))
        return error_info::Fail(DISP_E_TYPEMISMATCH, "The value cannot be used as text");
    text = converted.asString().str();
    return S_OK;
}

HRESULT ToNode(const Variant& value, ComPtr<IXMLDOMNode>& node)
{
    // Reset first so the node is null on every path that returns without one.
    node.reset();
    IUnknown* object = nullptr;
    switch (value.type()) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_ERROR:
            return S_OK;  // an omitted argument
        case VT_DISPATCH:
            object = value.asDispatch();
            break;
        case VT_UNKNOWN:
            object = value.asUnknown();
            break;
        default:
            return error_info::Fail(E_INVALIDARG, "The value is not an XML node");
    }
    // A dispatch or unknown value holding a null pointer is accepted as no node; a non-null object
    // must answer QueryInterface for IXMLDOMNode.
    if (object && FAILED(object->QueryInterface(IXMLDOMNode::iid, node.putVoid())))
        return error_info::Fail(E_INVALIDARG, "The value is not an XML node");
    return S_OK;
}

Variant FromNode(const ComPtr<IXMLDOMNode>& node)
{
    return Variant(ComPtr<IDispatch>(node.get()));
}

}  // namespace xml_variant
