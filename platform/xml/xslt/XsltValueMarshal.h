#pragma once
#include <libxml/xpath.h>

#include <string>

#include "platform/com/IDispatch.h"

// Conversions between XPath values and variants, for the arguments and
// results of extension calls and for parameter values.
class XsltValueMarshal {
public:
    // An XPath value as an argument of a by-name call: a number becomes VT_R8,
    // a string VT_BSTR, a boolean VT_BOOL, a result tree fragment its string
    // value, and a node set VT_DISPATCH holding a node list of the DOM's own
    // node objects (the same objects the DOM hands out, so identity holds).
    // Namespace nodes and nodes of result tree fragments are left out of
    // node lists: neither has a node object of its own.
    static Variant ToVariant(xmlXPathObjectPtr value);

    // A variant as an XPath value: strings, numbers and booleans as such,
    // empty as "", a DOM node as a one-node set, a node list as the set of
    // its nodes; other objects through their default member as a string.
    // Null, with *problem set, when the value has no XPath form. Node sets
    // point into the DOM's trees: the caller keeps `value` alive meanwhile.
    static xmlXPathObjectPtr FromVariant(const Variant& value, std::string* problem);
};
