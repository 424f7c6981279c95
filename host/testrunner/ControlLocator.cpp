/*
 * Parses the names that test scripts give controls and finds the element each one names. Parse
 * splits "xf-KIND-N" and its middle-dot item suffixes into a kind, a position and item numbers;
 * otherwise it leaves the kind empty so that find looks the text up as an id. find walks the
 * document with ControlNumbering, which counts controls of the kind in document order and records
 * every copy of the N-th. It then returns the first copy whose repeat items match the suffixes, or
 * explains what the page has instead.
 */
#include "host/testrunner/ControlLocator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"

namespace {

constexpr std::string_view kXFormsNamespace = "http://www.w3.org/2002/xforms";
constexpr std::string_view kControlPrefix = "xf-";
// The middle dot (U+00B7) in UTF-8: the mark before a repeat item's number.
constexpr std::string_view kItemMark = "\xC2\xB7";

// These are the kinds that IsKind and IsControl accept. A well-formed locator naming any other
// kind is looked up as an id.
constexpr std::array<std::string_view, 11> kKinds{"input",  "secret",  "textarea", "output",
                                                  "upload", "range",   "trigger",  "submit",
                                                  "select", "select1", "group"};

// A whole positive number, or 0.
int PositiveNumber(std::string_view text)
{
    int value = 0;
    // from_chars must consume the whole text. "3" and "03" give 3, while "3a", "", "0", "-2" and
    // out-of-range values all give 0, which Parse treats as invalid.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return 0;
    return value;
}

bool IsKind(std::string_view kind)
{
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

bool IsXFormsNamed(const DomElement& element, std::string_view localName)
{
    return ControlLocator::IsXFormsElement(element) && element.localName() == localName;
}

// A control of one kind found in the walk, with the repeat items around it
// (0 for a repeat that shows no items: its content is only the pattern).
struct NumberedControl {
    DomElement* element;
    // There is one number per enclosing repeat, outermost first: the item's 1-based index, or 0
    // inside a repeat with no repeat-item children.
    std::vector<int> items;
};

// Numbers the controls of one kind in document order and keeps those that
// get `position`: one per repeat item they are copied into.
class ControlNumbering {
public:
    ControlNumbering(std::string kind, int position) : kind_(std::move(kind)), position_(position) {}

    // count is shared by the whole walk, so positions run on through nesting. A control is counted
    // before its own children are walked, and a match records the current items_ stack.
    void walk(DomElement& parent, int& count)
    {
        for (DomElement* child : parent.children()) {
            // ++count runs only for controls of the kind, so count becomes this control's position
            // among them.
            if (ControlLocator::IsControlOfKind(*child, kind_) && ++count == position_)
                found_.push_back({child, items_});
            // A repeat is walked through walkRepeat, so that each of its items numbers from the
            // same start.
            if (IsXFormsNamed(*child, "repeat"))
                walkRepeat(*child, count);
            else
                walk(*child, count);
        }
    }

    const std::vector<NumberedControl>& found() const { return found_; }

private:
    // Each item counts from where the repeat starts; after it the count goes
    // on from the fullest item.
    void walkRepeat(DomElement& repeat, int& count)
    {
        std::vector<DomElement*> items;
        for (DomElement* child : repeat.children())
            if (IsXFormsNamed(*child, "repeat-item")) items.push_back(child);
        // With no items, the repeat's own content is walked once under item 0. Its controls are
        // counted, but Matches never accepts a 0 in the path.
        if (items.empty()) {
            items_.push_back(0);
            walk(repeat, count);
            items_.pop_back();
            return;
        }
        // Example: count is 2 on entry, item 1 holds three inputs and item 2 holds one. Item 1
        // numbers its inputs 3 to 5, item 2 numbers its input 3, and count leaves at 5.
        const int start = count;
        for (std::size_t k = 0; k < items.size(); ++k) {
            int itemCount = start;
            items_.push_back(static_cast<int>(k + 1));
            walk(*items[k], itemCount);
            items_.pop_back();
            // Keeping the maximum makes the numbers after the repeat follow its fullest item, so
            // an item with fewer controls does not shift them.
            count = std::max(count, itemCount);
        }
    }

    std::string kind_;
    int position_;
    std::vector<int> items_;
    std::vector<NumberedControl> found_;
};

// The wanted suffixes must equal the leading items, and every repeat beyond them must be at item
// 1. Example: wanted {2} matches {2} and {2,1}, but not {2,3} or {}.
bool Matches(const std::vector<int>& wanted, const std::vector<int>& items)
{
    if (wanted.size() > items.size()) return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] != (i < wanted.size() ? wanted[i] : 1)) return false;
    return true;
}

std::string ItemSuffix(const std::vector<int>& items)
{
    std::string suffix;
    for (int item : items) suffix += std::string(kItemMark) + std::to_string(item);
    return suffix;
}

}  // namespace

ControlLocator ControlLocator::Parse(const std::string& text)
{
    ControlLocator locator;
    locator.text_ = text;
    // Text without the prefix can only be an id.
    if (!text.starts_with(kControlPrefix)) return locator;
    std::vector<std::string_view> parts;
    std::string_view rest = std::string_view(text).substr(kControlPrefix.size());
    // The rest is split at each item mark: the first part is KIND-N, and each later part is one
    // item number.
    for (std::size_t mark = rest.find(kItemMark); mark != std::string_view::npos;
         mark = rest.find(kItemMark)) {
        parts.push_back(rest.substr(0, mark));
        rest.remove_prefix(mark + kItemMark.size());
    }
    parts.push_back(rest);
    // The last dash separates kind from position. Text with no dash stays an id.
    const std::size_t dash = parts.front().rfind('-');
    if (dash == std::string_view::npos) return locator;
    const std::string_view kind = parts.front().substr(0, dash);
    const int position = PositiveNumber(parts.front().substr(dash + 1));
    std::vector<int> items;
    for (std::size_t i = 1; i < parts.size(); ++i) items.push_back(PositiveNumber(parts[i]));
    // A bad position or any bad item number leaves an id lookup, with no unknown kind recorded.
    if (position == 0 || std::find(items.begin(), items.end(), 0) != items.end()) return locator;
    // A well-formed name of an unknown kind is also tried as an id, but the kind is kept so that
    // find can mention it.
    if (!IsKind(kind)) {
        locator.unknownKind_ = kind;
        return locator;
    }
    locator.kind_ = kind;
    locator.position_ = position;
    locator.items_ = std::move(items);
    return locator;
}

DomElement* ControlLocator::find(DomDocument& document, std::string& why) const
{
    // An empty kind means Parse did not accept the text as a control name.
    if (kind_.empty()) {
        DomElement* element = document.getElementById(text_);
        if (element) return element;
        why = unknownKind_.empty()
                  ? "no element has the id \"" + text_ + "\""
                  : "\"" + unknownKind_ + "\" is no kind of control (and no element has the id \"" + text_ +
                        "\")";
        return nullptr;
    }
    DomElement* root = document.documentElement();
    ControlNumbering numbering(kind_, position_);
    int count = 0;
    // A document without a root element leaves count at 0 and nothing found.
    if (root) numbering.walk(*root, count);
    // The first matching copy in document order wins.
    for (const NumberedControl& control : numbering.found())
        if (Matches(items_, control.items)) return control.element;
    // Nothing was found, so the page has fewer than position_ controls of the kind, and count
    // holds how many it has.
    if (numbering.found().empty()) {
        why = "there is no " + text_ + " (the page has " + std::to_string(count) + " " + kind_ + " control" +
              (count == 1 ? "" : "s") + ")";
        return nullptr;
    }
    std::string copies;
    for (const NumberedControl& control : numbering.found()) {
        // Copies in a repeat that shows no items are left out of the list, as no locator can reach
        // them.
        if (std::find(control.items.begin(), control.items.end(), 0) != control.items.end()) continue;
        copies += (copies.empty() ? "" : ", ") + std::string(kControlPrefix) + kind_ + "-" +
                  std::to_string(position_) + ItemSuffix(control.items);
    }
    why = "there is no " + text_ +
          (copies.empty() ? " (it is in a repeat that shows no items)" : " (the page has " + copies + ")");
    return nullptr;
}

bool ControlLocator::IsXFormsElement(const DomElement& element)
{
    return element.namespaceURI() == kXFormsNamespace;
}

bool ControlLocator::IsControlOfKind(const DomElement& element, const std::string& kind)
{
    return IsXFormsElement(element) && element.localName() == kind;
}

bool ControlLocator::IsControl(const DomElement& element)
{
    return IsXFormsElement(element) && IsKind(element.localName());
}
