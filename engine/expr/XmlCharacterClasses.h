#pragma once

// The character classes of XML 1.0 (second edition) names, which XPath 1.0
// names and numbers are built from. Only code points up to 0xFFFF belong to
// any class.
namespace xml_character_classes {

bool IsLetter(char32_t codePoint);  // BaseChar or Ideographic
bool IsDigit(char32_t codePoint);   // all decimal digit blocks, not only 0-9
bool IsCombiningChar(char32_t codePoint);
bool IsExtender(char32_t codePoint);

// A letter or '_': what an NCName may start with.
bool IsNameStartChar(char32_t codePoint);
// Letters, digits, '.', '-', '_', combining characters and extenders.
bool IsNameChar(char32_t codePoint);

}  // namespace xml_character_classes
