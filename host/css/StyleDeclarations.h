#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// CSS declarations as a style attribute holds them ("display: none; width:
// 40px"), in the order they were set. Property names are kept in their CSS
// form (lower case, hyphenated); script names ("overflowY") are converted.
class StyleDeclarations {
public:
    static StyleDeclarations parse(std::string_view cssText);
    // "overflowY" → "overflow-y"; CSS names pass unchanged (lower-cased).
    static std::string cssName(std::string_view name);

    // "" when the property is not set.
    std::string get(std::string_view name) const;
    // An empty value removes the property. Returns false when nothing changed.
    bool set(std::string_view name, std::string value);
    std::string cssText() const;
    bool empty() const { return declarations_.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> declarations_;
};
