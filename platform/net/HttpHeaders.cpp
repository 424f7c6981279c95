#include "platform/net/HttpHeaders.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace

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
        if (!SameName(fieldName, name)) continue;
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
    add(std::string(Trimmed(line.substr(0, colon))), std::string(Trimmed(line.substr(colon + 1))));
    return true;
}
