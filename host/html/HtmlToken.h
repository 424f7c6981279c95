#pragma once
#include <string>
#include <vector>

#include "host/dom/DomElement.h"

enum class HtmlTokenKind { StartTag, EndTag, Text, Comment, Doctype, ProcessingInstruction, EndOfInput };

// One piece of markup as the tokenizer reads it. Names are as written; text
// and attribute values are decoded. For a processing instruction, name is
// its target and text the rest.
struct HtmlToken {
    HtmlTokenKind kind = HtmlTokenKind::EndOfInput;
    std::string name;
    std::string text;
    std::vector<DomAttribute> attributes;  // first of duplicate names only
    bool selfClosing = false;              // written "<name …/>"
};
