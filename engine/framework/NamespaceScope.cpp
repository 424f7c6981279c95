/*
 * Reads namespace declarations from page elements by walking from an element up through its
 * parents. Declared asks each element for the one "xmlns:" attribute of the prefix and returns the
 * first value found. AllInScope gathers each element's declaration attributes in attribute order
 * and keeps the first pair seen for each attribute name, so nearer declarations hide farther ones.
 */
#include "engine/framework/NamespaceScope.h"

#include <set>

#include "engine/framework/ElementLookup.h"
#include "platform/browser/IHTMLAttributeCollection.h"
#include "platform/browser/IHTMLDOMAttribute.h"
#include "platform/browser/IHTMLDOMNode.h"

namespace namespace_scope {

namespace {

bool IsDeclaration(const std::string& name)
{
    // The check is rfind at position 0, which tests for a prefix. It accepts "xmlns" and any
    // "xmlns:" name, but not "xmlnsx".
    return name == "xmlns" || name.rfind("xmlns:", 0) == 0;
}

// The element's own declarations, in attribute order.
std::vector<std::pair<std::string, std::string>> DeclarationsOf(IHTMLElement* element)
{
    std::vector<std::pair<std::string, std::string>> declarations;
    ComPtr<IHTMLDOMNode> node = ComPtr<IHTMLElement>(element).query<IHTMLDOMNode>();
    ComPtr<IDispatch> attributes;
    // An element whose attributes cannot be read contributes no declarations and does not stop the
    // walk.
    if (!node || FAILED(node->get_attributes(attributes.put())) || !attributes) return declarations;
    ComPtr<IHTMLAttributeCollection> collection = attributes.query<IHTMLAttributeCollection>();
    std::int32_t length = 0;
    if (!collection || FAILED(collection->get_length(&length))) return declarations;
    for (std::int32_t index = 0; index < length; ++index) {
        ComPtr<IDispatch> item;
        collection->item(Variant(index), item.put());
        ComPtr<IHTMLDOMAttribute> attribute = item.query<IHTMLDOMAttribute>();
        BStr name;
        // An item that is not an attribute, or whose name cannot be read, skips only that index.
        if (!attribute || FAILED(attribute->get_nodeName(&name)) || !IsDeclaration(name.str())) continue;
        Variant value;
        Variant text;
        // Values are converted to text, and a value that will not convert is skipped.
        if (FAILED(attribute->get_nodeValue(&value)) || FAILED(value.changeType(VT_BSTR, text))) continue;
        declarations.emplace_back(name.str(), text.asString().str());
    }
    return declarations;
}

}  // namespace

std::optional<std::string> Declared(IHTMLElement* element, const std::string& prefix)
{
    const std::string name = "xmlns:" + prefix;
    for (ComPtr<IHTMLElement> at(element); at; at = element_lookup::ParentOf(at.get()))
        if (std::optional<std::string> uri = element_lookup::GetAttributeValue(at.get(), name)) return uri;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> AllInScope(IHTMLElement* element)
{
    std::vector<std::pair<std::string, std::string>> inScope;
    std::set<std::string> seen;
    // A child with xmlns:a=u1 under a parent with xmlns:a=u2 and xmlns=u3 gives (xmlns:a, u1) then
    // (xmlns, u3).
    for (ComPtr<IHTMLElement> at(element); at; at = element_lookup::ParentOf(at.get()))
        for (auto& declaration : DeclarationsOf(at.get()))
            if (seen.insert(declaration.first).second) inScope.push_back(std::move(declaration));
    return inScope;
}

}  // namespace namespace_scope
