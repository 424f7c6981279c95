#pragma once
#include "platform/com/DispatchTable.h"

class CHTMLElement;

// The properties of form controls and the like (value, checked, selected,
// readOnly, name, type, src, selectedIndex, options…) as script and
// components read and write them. They live in the element's attributes, so
// the page's change log sees every change a live view must mirror: the value
// of a text field is its "value" attribute, that of a text area its text,
// that of a list the value of its selected option.
class HtmlControlProperties {
public:
    static const DispatchTable<CHTMLElement>& Members();
    static bool owns(DISPID id) { return id >= 3000 && id < 3100; }
};
