/*
 * Turns user actions into the event sequences a browser raises and the field edits that follow.
 * Each public action opens an EventLoop::BusyScope, raises events through page_.events(), and ends
 * with loop().settle(), so work queued by handlers runs before the action returns. Actions that
 * take a target hold a ComPtr to it while handlers run. After events they check element() again,
 * since it can be null by then.
 */
#include "host/events/UserInput.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "host/dom/DomElement.h"
#include "host/events/CHTMLEventObj.h"
#include "host/events/EventDispatcher.h"
#include "host/loop/EventLoop.h"
#include "host/page/CHTMLElement.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "platform/text/AsciiCase.h"

namespace {

// Matched without regard to case, so "esc" and "ESCAPE" both give 27.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 16> kNamedKeys{{
    {"Backspace", 8},
    {"Tab", 9},
    {"Enter", 13},
    {"Return", 13},
    {"Escape", 27},
    {"Esc", 27},
    {"Space", 32},
    {"PageUp", 33},
    {"PageDown", 34},
    {"End", 35},
    {"Home", 36},
    {"Left", 37},
    {"Up", 38},
    {"Right", 39},
    {"Down", 40},
    {"Delete", 46},
}};

// The UTF-8 characters of text, one string each.
std::vector<std::string> Characters(std::string_view text)
{
    // Splits by lead byte only. A stray continuation byte counts as one character, and a sequence
    // cut off at the end becomes a shorter piece, because substr stops at the end.
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        characters.emplace_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::int32_t CodeOfCharacter(const std::string& character)
{
    // Only single-byte characters get a code, upper-cased: "a" gives 65. Multi-byte characters
    // give 0.
    if (character.size() != 1) return 0;
    return static_cast<unsigned char>(AsciiCase::toUpper(character[0]));
}

bool IsTextArea(const DomElement& element)
{
    return !element.isPrefixed() && element.localName() == "textarea";
}

}  // namespace

bool UserInput::click(CHTMLElement& target)
{
    const EventLoop::BusyScope busy(page_.loop());
    // Focus moves first, so focus events come before the click.
    focus(target);
    const bool proceeded = page_.events().click(target);
    page_.loop().settle();
    return proceeded;
}

void UserInput::focus(CHTMLElement& target)
{
    const EventLoop::BusyScope busy(page_.loop());
    page_.events().moveFocus(&target);
    page_.loop().settle();
}

void UserInput::typeText(CHTMLElement& target, std::string_view text)
{
    const EventLoop::BusyScope busy(page_.loop());
    ComPtr<CHTMLElement> keep(&target);
    focus(target);
    for (const std::string& character : Characters(text)) {
        const std::int32_t code = CodeOfCharacter(character);
        // keydown and keyup carry the upper-cased code, while keypress carries the raw first byte.
        // For "a" that gives keydown 65, keypress 97, keyup 65. keypress is raised only if keydown
        // proceeded.
        const bool down = raiseKey(target, "keydown", code);
        const bool press = down && raiseKey(target, "keypress", static_cast<unsigned char>(character[0]));
        // The character is inserted and input is raised only if keypress proceeded and the element
        // still exists. keyup is raised either way.
        if (press && target.element()) {
            insertText(target, character);
            page_.events().fire(target, "input");
        }
        raiseKey(target, "keyup", code);
    }
    // One change after the whole text, not one per character.
    if (target.element()) page_.events().fire(target, "change");
    page_.loop().settle();
}

bool UserInput::pressKey(CHTMLElement& target, std::string_view keyName)
{
    const std::optional<std::int32_t> code = keyCodeOf(keyName);
    // An unknown name returns before any event is raised.
    if (!code) return false;
    const EventLoop::BusyScope busy(page_.loop());
    ComPtr<CHTMLElement> keep(&target);
    // keypress uses the same code as keydown here, unlike typeText.
    if (raiseKey(target, "keydown", *code)) raiseKey(target, "keypress", *code);
    raiseKey(target, "keyup", *code);
    page_.loop().settle();
    return true;
}

void UserInput::editValue(CHTMLElement& target, std::string_view text)
{
    const EventLoop::BusyScope busy(page_.loop());
    ComPtr<CHTMLElement> keep(&target);
    DomElement* element = target.element();
    if (!element) return;
    // A textarea takes its text as content. Other fields take it in the value attribute.
    if (IsTextArea(*element))
        page_.objects().keepDetached(element->setInnerText(text));
    else
        element->setAttribute("value", std::string(text));
    page_.events().fire(target, "input");
    page_.loop().settle();
}

void UserInput::commit(CHTMLElement& target)
{
    const EventLoop::BusyScope busy(page_.loop());
    ComPtr<CHTMLElement> keep(&target);
    if (target.element()) page_.events().fire(target, "change");
    page_.loop().settle();
}

void UserInput::blur()
{
    const EventLoop::BusyScope busy(page_.loop());
    page_.events().moveFocus(nullptr);
    page_.loop().settle();
}

void UserInput::chooseOptions(CHTMLElement& list, const std::vector<DomElement*>& chosen)
{
    const EventLoop::BusyScope busy(page_.loop());
    ComPtr<CHTMLElement> keep(&list);
    DomElement* element = list.element();
    if (!element) return;
    // Options are matched by pointer. Chosen elements that are not options of this list are
    // ignored, and only attributes that differ are touched.
    for (DomElement* option : element->getElementsByTagName("option")) {
        const bool selected = std::find(chosen.begin(), chosen.end(), option) != chosen.end();
        if (selected && !option->hasAttribute("selected")) option->setAttribute("selected", "selected");
        if (!selected && option->hasAttribute("selected")) option->removeAttribute("selected");
    }
    // change is raised even when no option changed.
    page_.events().fire(list, "change");
    page_.loop().settle();
}

std::optional<std::int32_t> UserInput::keyCodeOf(std::string_view keyName)
{
    for (const auto& [name, code] : kNamedKeys)
        if (AsciiCase::equalIgnoringCase(name, keyName)) return code;
    // A single byte falls back to its upper-case code: "a" gives 65. Longer unknown names give
    // nullopt.
    if (keyName.size() == 1) return CodeOfCharacter(std::string(keyName));
    return std::nullopt;
}

bool UserInput::raiseKey(CHTMLElement& target, const std::string& type, std::int32_t code)
{
    // Returns false without a dispatch once the element is gone, so the callers skip keypress and
    // the text insert.
    if (!target.element()) return false;
    ComPtr<CHTMLEventObj> event = MakeObject<CHTMLEventObj>();
    event->setType(type);
    event->setSourceElement(ComPtr<IHTMLElement>(&target));
    event->put_keyCode(code);
    return page_.events().dispatch(&target, *event);
}

void UserInput::insertText(CHTMLElement& target, const std::string& character)
{
    // The caller must have checked that element() is non-null.
    DomElement& element = *target.element();
    if (IsTextArea(element))
        page_.objects().keepDetached(element.setInnerText(element.innerText() + character));
    else
        element.setAttribute("value", element.getAttribute("value") + character);
}
