#pragma once
#include <optional>
#include <string>
#include <string_view>

class DomElement;
class DomNode;

// A simple selector as a user names an element on the command line: "#id",
// ".class" (one of the class tokens), "tag" (an HTML element, any case) or
// "prefix:tag" (a prefixed element as the page wrote it, any case).
class ElementSelector {
public:
    // nullopt when the text is not one of those forms.
    static std::optional<ElementSelector> parse(std::string_view text);

    bool matches(const DomElement& element) const;
    // The first matching element in document order under root, or null.
    DomElement* first(const DomNode& root) const;

private:
    enum class Kind { Id, Class, Tag };
    ElementSelector(Kind kind, std::string value) : kind_(kind), value_(std::move(value)) {}

    Kind kind_;
    std::string value_;
};
