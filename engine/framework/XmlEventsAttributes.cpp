/*
 * Finds an XML Events attribute on an HTML element by scanning its attribute collection for a name
 * "prefix:localName" and checking that the prefix is declared with the wanted namespace at the
 * element. AttributesOf reaches the collection through the element's DOM node, PrefixFor splits a
 * name, and TextOf converts the value to text.
 */
#include "engine/framework/XmlEventsAttributes.h"

#include <cstdint>

#include "engine/framework/NamespaceScope.h"
#include "platform/browser/IHTMLAttributeCollection.h"
#include "platform/browser/IHTMLDOMAttribute.h"
#include "platform/browser/IHTMLDOMNode.h"

namespace xml_events {

namespace {

ComPtr<IHTMLAttributeCollection> AttributesOf(IHTMLElement* element)
{
    // A null element, or one with no DOM node or attributes, gives an empty collection, which the
    // caller reads as no attribute.
    ComPtr<IHTMLDOMNode> node = element ? ComPtr<IHTMLElement>(element).query<IHTMLDOMNode>() : nullptr;
    ComPtr<IDispatch> attributes;
    if (!node || FAILED(node->get_attributes(attributes.put())) || !attributes) return {};
    return attributes.query<IHTMLAttributeCollection>();
}

// The prefix of a name "prefix:localName" whose part after the first colon
// is the local name asked for; nothing for any other name.
std::optional<std::string> PrefixFor(const std::string& name, std::string_view localName)
{
    // Only the first colon splits: "ev:a:b" gives prefix "ev" and local part "a:b".
    const std::string::size_type colon = name.find(':');
    if (colon == std::string::npos || std::string_view(name).substr(colon + 1) != localName)
        return std::nullopt;
    return name.substr(0, colon);
}

std::string TextOf(IHTMLDOMAttribute& attribute)
{
    Variant value;
    Variant text;
    // A failed read or conversion gives empty text, so the attribute counts as found but empty.
    if (FAILED(attribute.get_nodeValue(&value)) || FAILED(value.changeType(VT_BSTR, text))) return {};
    return text.asString().str();
}

}  // namespace

std::optional<std::string> GetXmlEventsAttribute(IHTMLElement* element, std::string_view localName,
                                                 std::string_view namespaceUri)
{
    ComPtr<IHTMLAttributeCollection> attributes = AttributesOf(element);
    std::int32_t length = 0;
    if (!attributes || FAILED(attributes->get_length(&length))) return std::nullopt;
    // With length 3 the loop sees indexes 2, 1, 0.
    for (std::int32_t index = length; index-- > 0;) {
        ComPtr<IDispatch> item;
        if (FAILED(attributes->item(Variant(index), item.put()))) continue;
        ComPtr<IHTMLDOMAttribute> attribute = item.query<IHTMLDOMAttribute>();
        if (!attribute) continue;
        VARIANT_BOOL specified = VARIANT_FALSE;
        // Attributes the page did not write are skipped, even if listed.
        if (FAILED(attribute->get_specified(&specified)) || !specified) continue;
        BStr name;
        if (FAILED(attribute->get_nodeName(&name))) continue;
        const std::optional<std::string> prefix = PrefixFor(name.str(), localName);
        if (!prefix) continue;
        // An undeclared prefix never equals the namespace, so its attribute is passed over.
        if (namespace_scope::Declared(element, *prefix) == namespaceUri) return TextOf(*attribute);
    }
    return std::nullopt;
}

}  // namespace xml_events
