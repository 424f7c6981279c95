/*
 * Reads and writes the form value of a DOM node. Attributes, text, CDATA, comments and processing
 * instructions use their node value. An element's value comes from its text and CDATA children:
 * all of them joined, or, when it has element children, only a leading text child. Write validates
 * the text first, then takes the own-value, leaf or mixed path; the own-value and leaf paths
 * return S_FALSE when the value already matches.
 */
#include "engine/model/MDGNodeValue.h"

#include "engine/model/MDGNodePath.h"
#include "engine/model/MDGNodeTree.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/XmlCharacters.h"

namespace mdg {

bool MDGNodeValue::CarriesOwnValue(DOMNodeType type)
{
    return type == NODE_ATTRIBUTE || type == NODE_TEXT || type == NODE_CDATA_SECTION ||
           type == NODE_PROCESSING_INSTRUCTION || type == NODE_COMMENT;
}

bool MDGNodeValue::IsText(IXMLDOMNode* node)
{
    DOMNodeType type = MDGNodeTree::TypeOf(node);
    return type == NODE_TEXT || type == NODE_CDATA_SECTION;
}

bool MDGNodeValue::HasElementChildren(IXMLDOMNode* node)
{
    for (const auto& child : MDGNodeTree::ChildrenOf(node))
        if (MDGNodeTree::TypeOf(child.get()) == NODE_ELEMENT) return true;
    return false;
}

HRESULT MDGNodeValue::ReadOwnValue(IXMLDOMNode* node, BStr& value)
{
    Variant nodeValue, text;
    HRESULT hr = node->get_nodeValue(&nodeValue);
    if (FAILED(hr)) return hr;
    hr = nodeValue.changeType(VT_BSTR, text);
    if (FAILED(hr)) return hr;
    value = BStr(text.asString().str());
    return S_OK;
}

HRESULT MDGNodeValue::Read(IXMLDOMNode* node, BStr& value)
{
    // Cleared first, so a null node, an E_FAIL or a failed conversion leaves the value empty.
    value = BStr("");
    if (!node) return S_OK;
    DOMNodeType type = MDGNodeTree::TypeOf(node);
    if (CarriesOwnValue(type)) return ReadOwnValue(node, value);
    if (type != NODE_ELEMENT) return E_FAIL;
    auto children = MDGNodeTree::ChildrenOf(node);
    // Example: <a>x<b/>y</a> reads "x", and <a><b/>x</a> reads the empty string.
    if (HasElementChildren(node)) {
        if (!children.empty() && IsText(children.front().get()))
            return ReadOwnValue(children.front().get(), value);
        return S_OK;
    }
    std::string joined;
    // Comments and processing instructions are skipped and unreadable parts are dropped:
    // <a>x<!--c-->y</a> reads "xy".
    for (const auto& child : children) {
        if (!IsText(child.get())) continue;
        BStr part;
        if (SUCCEEDED(ReadOwnValue(child.get(), part))) joined += part.str();
    }
    value = BStr(std::move(joined));
    return S_OK;
}

HRESULT MDGNodeValue::Write(IXMLDOMNode* node, const BStr& value)
{
    // A non-empty answer from WhyNotXmlText is the reason for refusal, and it goes into the error
    // message along with the node's path.
    std::string refusal = xml_characters::WhyNotXmlText(value.view());
    if (!refusal.empty())
        return error_info::Fail(E_INVALIDARG, "The value cannot be put into " + MDGNodePath::Of(node) +
                                                  ", which XML could then not hold: " + refusal);
    DOMNodeType type = MDGNodeTree::TypeOf(node);
    if (CarriesOwnValue(type)) return WriteOwnValue(node, value);
    if (type != NODE_ELEMENT) return S_FALSE;
    return HasElementChildren(node) ? WriteMixedElement(node, value) : WriteLeafElement(node, value);
}

HRESULT MDGNodeValue::WriteOwnValue(IXMLDOMNode* node, const BStr& value)
{
    BStr current;
    // Compares the string forms, so a value that reads back equal is not written again.
    if (SUCCEEDED(ReadOwnValue(node, current)) && current.str() == value.str()) return S_FALSE;
    return node->put_nodeValue(Variant(value.str()));
}

// All text and CDATA children give way to one text node at the place of the
// first; comments and processing instructions stay where they are.
HRESULT MDGNodeValue::WriteLeafElement(IXMLDOMNode* element, const BStr& value)
{
    BStr current;
    if (SUCCEEDED(Read(element, current)) && current.str() == value.str()) return S_FALSE;
    std::vector<ComPtr<IXMLDOMNode>> texts;
    ComPtr<IXMLDOMNode> firstChild;
    for (auto& child : MDGNodeTree::ChildrenOf(element)) {
        if (!firstChild) firstChild = child;
        if (IsText(child.get())) texts.push_back(child);
    }
    // The new text goes before the first text child, or else before the first child, or else at
    // the end. Inserting before removing keeps that reference node in the tree, and leaves the old
    // texts untouched if insertion fails. Example: <a><!--c-->x<?p?>y</a> written "z" becomes
    // <a><!--c-->z<?p?></a>.
    HRESULT hr = InsertText(element, value, texts.empty() ? firstChild.get() : texts.front().get());
    if (FAILED(hr)) return hr;
    for (const auto& text : texts) {
        ComPtr<IXMLDOMNode> removed;
        element->removeChild(text.get(), removed.put());
    }
    return S_OK;
}

// An element that holds elements keeps its leading text as its value.
HRESULT MDGNodeValue::WriteMixedElement(IXMLDOMNode* element, const BStr& value)
{
    ComPtr<IXMLDOMNode> first;
    element->get_firstChild(first.put());
    if (IsText(first.get())) return WriteOwnValue(first.get(), value);
    return InsertText(element, value, first.get());
}

HRESULT MDGNodeValue::InsertText(IXMLDOMNode* element, const BStr& value, IXMLDOMNode* before)
{
    ComPtr<IXMLDOMDocument> document;
    HRESULT hr = element->get_ownerDocument(document.put());
    if (FAILED(hr)) return hr;
    if (!document) return E_FAIL;
    ComPtr<IXMLDOMText> text;
    hr = document->createTextNode(value, text.put());
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> added;
    // An empty reference asks insertBefore to append.
    Variant reference = before ? Variant(ComPtr<IUnknown>(before)) : Variant();
    hr = element->insertBefore(text.get(), reference, added.put());
    // Any success code becomes S_OK, so callers see a change as S_OK.
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace mdg
