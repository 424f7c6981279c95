#pragma once
#include <string>
#include <string_view>

// Text written into the live view's messages (JSON).
namespace json_text {

// text as a JSON string, quotes included: control characters escaped, "<"
// written \u003c so the text can stand inside a script element, and bytes
// that are not UTF-8 replaced by U+FFFD (a socket carries UTF-8 only).
std::string Quoted(std::string_view text);
// Appends Quoted(text) to out.
void AppendQuoted(std::string& out, std::string_view text);

}  // namespace json_text
