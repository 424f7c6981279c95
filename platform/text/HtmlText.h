#pragma once
#include <string>
#include <string_view>

// Text made safe to place inside HTML that the product writes: every
// character that could open markup, an entity or an attribute value is
// written as its character reference, so the text shows as written.
namespace html_text {

// "&", "<", ">", '"' and "'" as character references; the rest unchanged.
std::string Escape(std::string_view text);

}  // namespace html_text
