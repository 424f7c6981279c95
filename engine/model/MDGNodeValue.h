#pragma once
#include "platform/xml/dom/IXMLDOMNode.h"

namespace mdg {

// The value of an instance node as the form reads and writes it. An element
// without element children has the text of all its text and CDATA children
// as its value; an element with element children only its leading text.
class MDGNodeValue {
public:
    // A string; E_FAIL for nodes that carry no value (documents, for example).
    static HRESULT Read(IXMLDOMNode* node, BStr& value);
    // S_OK when the value changed, S_FALSE when the node already had it or
    // cannot carry one; E_INVALIDARG with error information, and nothing
    // changed, for a value an XML document cannot hold (see xml_characters).
    static HRESULT Write(IXMLDOMNode* node, const BStr& value);

private:
    static bool CarriesOwnValue(DOMNodeType type);
    static bool IsText(IXMLDOMNode* node);
    static bool HasElementChildren(IXMLDOMNode* node);
    static HRESULT ReadOwnValue(IXMLDOMNode* node, BStr& value);
    static HRESULT WriteOwnValue(IXMLDOMNode* node, const BStr& value);
    static HRESULT WriteLeafElement(IXMLDOMNode* element, const BStr& value);
    static HRESULT WriteMixedElement(IXMLDOMNode* element, const BStr& value);
    static HRESULT InsertText(IXMLDOMNode* element, const BStr& value, IXMLDOMNode* before);
};

}  // namespace mdg
