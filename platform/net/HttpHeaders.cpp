/*
 * Keeps header fields as an ordered list of name/value pairs. add appends a field, addLine splits
 * a raw "Name: value" line and appends the result, find merges every field whose name matches
 * without regard to case, and toText writes the list back out in its original order. Duplicate
 * fields are kept, and nothing is ever replaced.
 */
#include "platform/net/HttpHeaders.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/CharacterClasses.h"

void HttpHeaders::add(std::string name, std::string value)
{
    fields_.emplace_back(std::move(name), std::move(value));
}

bool HttpHeaders::contains(std::string_view name) const
{
    return find(name).has_value();
}

std::optional<std::string> HttpHeaders::find(std::string_view name) const
{
    std::optional<std::string> joined;
    for (const auto& [fieldName, value] : fields_) {
        if (!AsciiCase::equalIgnoringCase(fieldName, name)) continue;
        // Matching values are joined in the order they were added: "Accept: a" followed by
        // "accept: b" gives "a, b".
        joined = joined ? *joined + ", " + value : value;
    }
    return joined;
}

std::string HttpHeaders::toText() const
{
    std::string text;
    for (const auto& [name, value] : fields_) text += name + ": " + value + "\r\n";
    return text;
}

bool HttpHeaders::addLine(std::string_view line)
{
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    using namespace character_class;
    add(std::string(Trim(line.substr(0, colon), IsHttpWhitespace)),
        std::string(Trim(line.substr(colon + 1), IsHttpWhitespace)));
    return true;
}
