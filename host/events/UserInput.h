#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CHTMLElement;
class DomElement;
class HtmlPage;

// What a user does to the page, turned into the events a browser raises
// for it: typing raises key events for each character and puts it in the
// field, then commits the field (change); a key press raises key down,
// press and up with the key's code.
class UserInput {
public:
    explicit UserInput(HtmlPage& page) : page_(page) {}

    // False when the page cancelled the click (its default action is not done).
    bool click(CHTMLElement& target);
    void focus(CHTMLElement& target);
    void typeText(CHTMLElement& target, std::string_view text);
    // False when the key's name is unknown.
    bool pressKey(CHTMLElement& target, std::string_view keyName);
    // The field's text is now text, as the user edited it in a browser that
    // shows the page (the live view): input is raised; change waits until
    // the user commits the field.
    void editValue(CHTMLElement& target, std::string_view text);
    // The user commits a field they edited: change.
    void commit(CHTMLElement& target);
    // Focus leaves the active element (blur) for nothing on the page.
    void blur();
    // The user picks the options of a list: the chosen ones are selected,
    // the list's others not, then the list raises change.
    void chooseOptions(CHTMLElement& list, const std::vector<DomElement*>& chosen);

    // The key code of a key name ("Enter" 13, "Escape" 27, "PageUp" 33,
    // "Down" 40, a single character its upper-case code…).
    static std::optional<std::int32_t> keyCodeOf(std::string_view keyName);

private:
    bool raiseKey(CHTMLElement& target, const std::string& type, std::int32_t code);
    void insertText(CHTMLElement& target, const std::string& character);

    HtmlPage& page_;
};
