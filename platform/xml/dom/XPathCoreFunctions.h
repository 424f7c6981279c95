#pragma once
#include <libxml/xpath.h>

// The XPath 1.0 core functions whose results depend on converting between
// numbers and strings, implemented with the product's own conversions
// (number_text) in place of libxml2's: a number becomes text without an
// exponent and with the fewest digits that read back as the same double, and
// text becomes a number only when it is an optional "-" and digits with at
// most one ".". The functions that only take strings (concat(), contains(),
// substring() and the like) convert their number arguments this way and then
// do libxml2's work; number(), round(), sum() and string-length() are the
// product's own.
namespace xpath_core_functions {

// The replacement for an unprefixed core function name, or null when the
// name is not one of those replaced.
xmlXPathFunction Find(const xmlChar* name);

// Makes a context that has no function lookup of its own use the
// replacements.
void Install(xmlXPathContextPtr context);

}  // namespace xpath_core_functions
