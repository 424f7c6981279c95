/*
 * A named-node map over one element's attributes, rebuilt from the live libxml2 element on every
 * call instead of being cached. items() walks the element's nsDef list, wrapping each entry as a
 * namespace-declaration node, and then its properties list, so length and index always reflect the
 * element as it is now. Name lookup, setting and removal go through the element node's own
 * attribute methods, while getQualifiedItem scans the libxml2 lists directly.
 */
#include "platform/xml/dom/CXMLDOMNamedNodeMap.h"

#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/CXMLDOMNode.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/dom/XmlText.h"

namespace {

constexpr const char* kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Detaches a copy of the pointer into *out for the caller; a null node gives S_FALSE with *out
// null, which is how every lookup here reports "not found".
HRESULT Found(const ComPtr<IXMLDOMNode>& node, IXMLDOMNode** out)
{
    *out = ComPtr<IXMLDOMNode>(node).detach();
    return *out ? S_OK : S_FALSE;
}

}  // namespace

CXMLDOMNamedNodeMap::CXMLDOMNamedNodeMap(ComPtr<CXMLDOMNode> element) : element_(std::move(element)) {}

CXMLDOMNamedNodeMap::~CXMLDOMNamedNodeMap() = default;

// Declarations come first, then attributes. For example, <a xmlns:p="u" x="1" y="2"> gives
// [xmlns:p, x, y], so length is 3 and item(1) is x. An element that no longer exists gives an
// empty list, so length reads 0 instead of failing.
std::vector<ComPtr<IXMLDOMNode>> CXMLDOMNamedNodeMap::items()
{
    std::vector<ComPtr<IXMLDOMNode>> result;
    xmlNodePtr element = element_->liveNode();
    if (!element) return result;
    for (xmlNsPtr declaration = element->nsDef; declaration; declaration = declaration->next)
        result.push_back(xml_bridge::WrapNamespaceDeclaration(declaration, element));
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        result.push_back(xml_bridge::WrapNode(reinterpret_cast<xmlNodePtr>(attribute)));
    return result;
}

HRESULT CXMLDOMNamedNodeMap::get_length(long* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<long>(items().size());
    return S_OK;
}

HRESULT CXMLDOMNamedNodeMap::get_item(long index, IXMLDOMNode** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    auto all = items();
    // Any out-of-range index, negative ones included, is a null result with S_FALSE, not an error;
    // item(3) on the example above is S_FALSE.
    if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return S_FALSE;
    return Found(all[static_cast<std::size_t>(index)], node);
}

HRESULT CXMLDOMNamedNodeMap::getNamedItem(const BStr& name, IXMLDOMNode** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    ComPtr<IXMLDOMAttribute> attribute;
    // Failures pass through unchanged; S_FALSE with a null attribute becomes S_FALSE through
    // Found.
    HRESULT hr = element_->getAttributeNode(name, attribute.put());
    if (FAILED(hr)) return hr;
    return Found(ComPtr<IXMLDOMNode>(attribute.get()), node);
}

HRESULT CXMLDOMNamedNodeMap::getQualifiedItem(const BStr& baseName, const BStr& namespaceURI,
                                              IXMLDOMNode** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    xmlNodePtr element = element_->liveNode();
    if (!element) return error_info::Fail(E_FAIL, "The element no longer exists");
    // Declarations are searched only when the caller asks for the xmlns namespace, and ordinary
    // attributes are then never searched. The default declaration is named "xmlns" and a prefixed
    // one by its prefix, so ("p", xmlns namespace) finds xmlns:p.
    if (namespaceURI.str() == kXmlnsNamespace) {
        for (xmlNsPtr declaration = element->nsDef; declaration; declaration = declaration->next) {
            std::string name = declaration->prefix ? xml_text::FromXml(declaration->prefix) : "xmlns";
            if (name == baseName.str())
                return Found(xml_bridge::WrapNamespaceDeclaration(declaration, element), node);
        }
        return S_FALSE;
    }
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        auto* asNode = reinterpret_cast<xmlNodePtr>(attribute);
        // Both local name and namespace URI must match, so two attributes sharing a local name in
        // different namespaces are told apart.
        if (xml_text::LocalName(asNode) == baseName.str() &&
            xml_text::NamespaceUri(asNode) == namespaceURI.str())
            return Found(xml_bridge::WrapNode(asNode), node);
    }
    return S_FALSE;
}

HRESULT CXMLDOMNamedNodeMap::setNamedItem(IXMLDOMNode* attribute, IXMLDOMNode** added)
{
    ComPtr<IXMLDOMAttribute> asAttribute = ComPtr<IXMLDOMNode>(attribute).query<IXMLDOMAttribute>();
    if (!asAttribute)
        return error_info::Fail(E_INVALIDARG, "Only attributes can be added to an attribute map");
    ComPtr<IXMLDOMAttribute> replaced;
    // The attribute that was replaced is dropped here; `added` receives the argument itself, not
    // the replaced node.
    HRESULT hr = element_->setAttributeNode(asAttribute.get(), replaced.put());
    if (FAILED(hr)) return hr;
    return added ? Found(ComPtr<IXMLDOMNode>(attribute), added) : S_OK;
}

HRESULT CXMLDOMNamedNodeMap::removeNamedItem(const BStr& name, IXMLDOMNode** removed)
{
    ComPtr<IXMLDOMAttribute> attribute;
    HRESULT hr = element_->getAttributeNode(name, attribute.put());
    // S_FALSE (no such attribute) is returned as it is, so removal runs only when the lookup gives
    // S_OK.
    if (hr != S_OK) return hr;
    ComPtr<IXMLDOMAttribute> taken;
    hr = element_->removeAttributeNode(attribute.get(), taken.put());
    if (FAILED(hr)) return hr;
    return removed ? Found(ComPtr<IXMLDOMNode>(taken.get()), removed) : S_OK;
}

const DispatchTable<CXMLDOMNamedNodeMap>& CXMLDOMNamedNodeMap::Members()
{
    using Self = CXMLDOMNamedNodeMap;
    // A missing item is a null result, not a failure.
    static const DispatchTable<Self> table{
        {DISPID_VALUE, "item", dispatch::Method(&Self::get_item)},
        {1, "length", dispatch::Getter(&Self::get_length)},
        {2, "getNamedItem", dispatch::Method(&Self::getNamedItem)},
    };
    return table;
}
