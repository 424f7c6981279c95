#pragma once
#include <string>
#include <string_view>

// The text an XML document can hold: UTF-8 made only of the characters XML
// allows (tab, line feed, carriage return, U+0020–U+D7FF, U+E000–U+FFFD,
// U+10000–U+10FFFF). Every value that goes into an instance from outside
// the document is checked here before it is written.
namespace xml_characters {

// "" when the text can be held; otherwise why not, naming the first byte
// at fault ("byte 2 is U+0001, a character XML cannot hold").
std::string WhyNotXmlText(std::string_view text);

}  // namespace xml_characters
