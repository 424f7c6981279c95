#pragma once
#include "platform/com/DispatchTable.h"

class CHTMLElement;

// The by-name members of the page's elements, as script reaches them.
namespace html_element_members {

const DispatchTable<CHTMLElement>& Table();

}  // namespace html_element_members
