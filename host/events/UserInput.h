#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CHTMLElement;
class HtmlPage;

// What a user does to the page, turned into the events a browser raises
// for it: typing raises key events for each character and puts it in the
// field, then commits the field (change); a key press raises key down,
// press and up with the key's code.
class UserInput {
public:
    explicit UserInput(HtmlPage& page) : page_(page) {}

    void click(CHTMLElement& target);
    void focus(CHTMLElement& target);
    void typeText(CHTMLElement& target, std::string_view text);
    // False when the key's name is unknown.
    bool pressKey(CHTMLElement& target, std::string_view keyName);

    // The key code of a key name ("Enter" 13, "Escape" 27, "PageUp" 33,
    // "Down" 40, a single character its upper-case code…).
    static std::optional<std::int32_t> keyCodeOf(std::string_view keyName);

private:
    bool raiseKey(CHTMLElement& target, const std::string& type, std::int32_t code);
    void insertText(CHTMLElement& target, const std::string& character);

    HtmlPage& page_;
};
