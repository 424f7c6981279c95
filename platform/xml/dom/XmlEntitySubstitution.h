#pragma once
#include <libxml/tree.h>

#include <cstddef>
#include <string>

// Puts the text of internal entities in place of their references in a
// parsed document, so that the DOM and XPath see the text an entity stands
// for as text ("/r/text()" finds it, as "string(/r)" does). References to
// external entities stay references and are never read.
//
// Before anything is copied, the expansion is measured against the input
// (see EntityExpansion); a document whose references would outgrow it is
// left as it is and refused.
namespace xml_entities {

// "" after the substitution; otherwise why the document is refused.
std::string SubstituteInternalEntities(xmlDocPtr document, std::size_t inputSize);

}  // namespace xml_entities
