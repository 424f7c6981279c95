/*
 * Gives HTML form-control elements their script properties through a static dispatch table with
 * ids 3000 to 3024. Many entries come from ReflectText, ReflectFlag and ReflectNumber, which map a
 * property straight onto a DOM attribute. The rest compute their values, mainly for select lists,
 * whose selection lives only in "selected" attributes on the option elements found by tag name.
 * Each handler reads unless the call is a property put carrying an argument. Writes that add text
 * can be refused for lack of room in the document and then fail with E_OUTOFMEMORY.
 */
#include "host/page/HtmlControlProperties.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomText.h"
#include "host/page/CHTMLElement.h"
#include "host/page/CHTMLElementCollection.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"

namespace {

using Self = CHTMLElement;
using Table = DispatchTable<Self>;
using Arguments = DispatchArguments;

bool IsPut(std::uint16_t flags, const Arguments& arguments)
{
    // A put with no arguments is treated as a get, so handlers never index an empty argument list.
    return (flags & DISPATCH_PROPERTYPUT) && !arguments.empty();
}

HRESULT ToText(const Variant& value, std::string& text)
{
    Variant converted;
    HRESULT hr = value.changeType(VT_BSTR, converted);
    // The text is set from whatever the conversion left; callers return on a failed HRESULT before
    // they use it.
    text = converted.asString().str();
    return hr;
}

HRESULT ToBool(const Variant& value, bool& flag)
{
    Variant converted;
    HRESULT hr = value.changeType(VT_BOOL, converted);
    flag = converted.asBool();
    return hr;
}

// The page asked for more text than its document has room for.
HRESULT NoRoom(const DomElement& element, const char* what)
{
    // The description comes from the document's text memory and names what was refused.
    return error_info::Fail(E_OUTOFMEMORY, element.ownerDocument().textMemory().refusal(what));
}

// Sets the element's content to text, or refuses when the page has no room for it.
HRESULT PutInnerText(Self& self, DomElement& element, const std::string& text, const char* what)
{
    // Room is checked before setting, so a refused write leaves the old content in place.
    if (!element.hasRoomFor(text)) return NoRoom(element, what);
    self.page()->objects().keepDetached(element.setInnerText(text));
    return S_OK;
}

void SetFlagAttribute(DomElement& element, const char* attribute, bool on)
{
    // Presence alone means on. Turning a flag on writes the attribute with its own name as value,
    // e.g. checked="checked"; a call that changes nothing writes nothing.
    if (on == element.hasAttribute(attribute)) return;
    if (on)
        element.setAttribute(attribute, attribute);
    else
        element.removeAttribute(attribute);
}

Table::Handler ReflectText(const char* attribute)
{
    // A get returns the attribute text. A put converts any value to text first, e.g. 42 is stored
    // as "42".
    return [attribute](Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result) {
        DomElement& element = *self.element();
        if (!IsPut(flags, arguments)) {
            *result = Variant(element.getAttribute(attribute));
            return S_OK;
        }
        std::string text;
        if (HRESULT hr = ToText(arguments[0], text); FAILED(hr)) return hr;
        // setAttribute answers false when the document has no room, which becomes E_OUTOFMEMORY
        // naming the attribute.
        if (!element.setAttribute(attribute, std::move(text))) return NoRoom(element, attribute);
        return S_OK;
    };
}

Table::Handler ReflectFlag(const char* attribute)
{
    return [attribute](Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result) {
        DomElement& element = *self.element();
        if (!IsPut(flags, arguments)) {
            *result = Variant(element.hasAttribute(attribute));
            return S_OK;
        }
        bool on = false;
        if (HRESULT hr = ToBool(arguments[0], on); FAILED(hr)) return hr;
        SetFlagAttribute(element, attribute, on);
        return S_OK;
    };
}

Table::Handler ReflectNumber(const char* attribute, std::int32_t fallback)
{
    return [attribute, fallback](Self& self, std::uint16_t flags, const Arguments& arguments,
                                 Variant* result) {
        DomElement& element = *self.element();
        if (!IsPut(flags, arguments)) {
            // An absent or empty attribute gives the fallback; otherwise the leading decimal
            // digits are parsed, e.g. "12px" reads as 12 and "abc" as 0.
            const std::string text = element.getAttribute(attribute);
            *result = Variant(
                text.empty() ? fallback : static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10)));
            return S_OK;
        }
        Variant number;
        if (HRESULT hr = arguments[0].changeType(VT_I4, number); FAILED(hr)) return hr;
        // The number is stored back as decimal text, so a later get returns it.
        element.setAttribute(attribute, std::to_string(number.asInt()));
        return S_OK;
    };
}

std::vector<DomElement*> OptionsOf(const DomElement& select)
{
    // The order of this list is the index that selectedIndex, add and remove use.
    return select.getElementsByTagName("option");
}

std::string OptionValue(const DomElement& option)
{
    const std::string* value = option.findAttribute("value");
    // An option without a value attribute uses its text, so <option>Red</option> has the value
    // "Red".
    return value ? *value : option.innerText();
}

int SelectedIndex(const DomElement& select)
{
    const std::vector<DomElement*> options = OptionsOf(select);
    // The first marked option wins, even if later ones are marked too.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i]->hasAttribute("selected")) return static_cast<int>(i);
    // When none is marked, a single-choice list reports its first option (0). A multiple list, or
    // one with no options, reports -1.
    return select.hasAttribute("multiple") || options.empty() ? -1 : 0;
}

// Selecting one option of a single-choice list clears the others.
void SelectOption(DomElement& select, int index)
{
    const std::vector<DomElement*> options = OptionsOf(select);
    // Every option is visited, so an index of -1 or past the end clears all of them; index 1 of
    // three sets only the second.
    for (std::size_t i = 0; i < options.size(); ++i)
        SetFlagAttribute(*options[i], "selected", static_cast<int>(i) == index);
}

DomElement* EnclosingSelect(DomElement& option)
{
    // The nearest unprefixed select ancestor is taken, whatever elements lie between.
    for (DomElement* ancestor = option.parentElement(); ancestor; ancestor = ancestor->parentElement())
        if (!ancestor->isPrefixed() && ancestor->localName() == "select") return ancestor;
    return nullptr;
}

bool IsHtml(const DomElement& element, std::string_view name)
{
    // Prefixed elements never match, so a prefixed textarea falls through to the generic value
    // attribute in Value.
    return !element.isPrefixed() && element.localName() == name;
}

HRESULT Value(Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    DomElement& element = *self.element();
    const bool isPut = IsPut(flags, arguments);
    std::string text;
    // The put value is converted up front, so a bad value fails before the element kind matters.
    if (isPut) {
        if (HRESULT hr = ToText(arguments[0], text); FAILED(hr)) return hr;
    }
    // A textarea's value is its content, not an attribute.
    if (IsHtml(element, "textarea")) {
        if (!isPut) {
            *result = Variant(element.innerText());
            return S_OK;
        }
        return PutInnerText(self, element, text, "value");
    }
    if (IsHtml(element, "select")) {
        const std::vector<DomElement*> options = OptionsOf(element);
        if (!isPut) {
            // SelectedIndex works on the same option list and answers -1 or an index inside it, so
            // the lookup below stays in range.
            const int index = SelectedIndex(element);
            *result =
                Variant(index >= 0 ? OptionValue(*options[static_cast<std::size_t>(index)]) : std::string());
            return S_OK;
        }
        // The first option whose value equals the text is selected and all others are cleared. No
        // match clears every option, e.g. "x" on a list without x leaves nothing selected.
        auto found = std::find_if(options.begin(), options.end(),
                                  [&](DomElement* option) { return OptionValue(*option) == text; });
        SelectOption(element, found == options.end() ? -1 : static_cast<int>(found - options.begin()));
        return S_OK;
    }
    // Reads fall back to the option's text, but a put always writes the value attribute.
    if (IsHtml(element, "option")) {
        if (!isPut)
            *result = Variant(OptionValue(element));
        else if (!element.setAttribute("value", std::move(text)))
            return NoRoom(element, "value");
        return S_OK;
    }
    if (!isPut)
        *result = Variant(element.getAttribute("value"));
    else if (!element.setAttribute("value", std::move(text)))
        return NoRoom(element, "value");
    return S_OK;
}

HRESULT Type(Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    DomElement& element = *self.element();
    // Puts write the raw attribute; only reads are normalized below.
    if (IsPut(flags, arguments)) return ReflectText("type")(self, flags, arguments, result);
    // Reads lowercase the attribute, and an input without one is "text". Select and textarea
    // ignore the attribute, e.g. a select with multiple reads "select-multiple".
    std::string type = AsciiCase::lower(element.getAttribute("type"));
    if (type.empty() && IsHtml(element, "input")) type = "text";
    if (IsHtml(element, "select")) type = element.hasAttribute("multiple") ? "select-multiple" : "select-one";
    if (IsHtml(element, "textarea")) type = "textarea";
    *result = Variant(type);
    return S_OK;
}

HRESULT Selected(Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    DomElement& option = *self.element();
    // An option outside any select is judged by its own attribute only.
    DomElement* select = EnclosingSelect(option);
    if (!IsPut(flags, arguments)) {
        const std::vector<DomElement*> options = select ? OptionsOf(*select) : std::vector<DomElement*>();
        const int index = select ? SelectedIndex(*select) : -1;
        *result = Variant(option.hasAttribute("selected") ||
                          (index >= 0 && options[static_cast<std::size_t>(index)] == &option));
        return S_OK;
    }
    bool on = false;
    if (HRESULT hr = ToBool(arguments[0], on); FAILED(hr)) return hr;
    // Selecting in a single-choice list goes through SelectOption so the others are cleared.
    // Deselecting, or any change in a multiple list, touches only this option.
    if (on && select && !select->hasAttribute("multiple")) {
        const std::vector<DomElement*> options = OptionsOf(*select);
        SelectOption(*select,
                     static_cast<int>(std::find(options.begin(), options.end(), &option) - options.begin()));
        return S_OK;
    }
    SetFlagAttribute(option, "selected", on);
    return S_OK;
}

HRESULT Text(Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    DomElement& element = *self.element();
    if (!IsPut(flags, arguments)) {
        *result = Variant(element.innerText());
        return S_OK;
    }
    std::string text;
    if (HRESULT hr = ToText(arguments[0], text); FAILED(hr)) return hr;
    return PutInnerText(self, element, text, "text");
}

HRESULT Label(Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    DomElement& element = *self.element();
    if (IsPut(flags, arguments)) return ReflectText("label")(self, flags, arguments, result);
    // A label attribute wins, even an empty one; otherwise the option's text is used.
    const std::string* label = element.findAttribute("label");
    *result = Variant(label ? *label : element.innerText());
    return S_OK;
}

HRESULT SelectedIndexProperty(Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    DomElement& element = *self.element();
    if (!IsPut(flags, arguments)) {
        *result = Variant(static_cast<std::int32_t>(SelectedIndex(element)));
        return S_OK;
    }
    Variant index;
    if (HRESULT hr = arguments[0].changeType(VT_I4, index); FAILED(hr)) return hr;
    // Any integer is accepted; one out of range, such as -1, clears every selection.
    SelectOption(element, index.asInt());
    return S_OK;
}

HRESULT Options(Self& self, std::uint16_t, const Arguments&, Variant* result)
{
    // A new collection is built from the options on each read, so it holds the options as they
    // were at that moment.
    std::vector<ComPtr<IDispatch>> items;
    for (DomElement* option : OptionsOf(*self.element()))
        items.push_back(ComPtr<IDispatch>(self.page()->objects().element(option)));
    *result = Variant(ComPtr<IDispatch>(MakeObject<CHTMLElementCollection>(std::move(items))));
    return S_OK;
}

HRESULT Length(Self& self, std::uint16_t, const Arguments&, Variant* result)
{
    *result = Variant(static_cast<std::int32_t>(OptionsOf(*self.element()).size()));
    return S_OK;
}

// select.add(option[, before]): before is an index or an option of the list;
// without it the option goes last.
HRESULT Add(Self& self, std::uint16_t, const Arguments& arguments, Variant*)
{
    // The first argument must be an object that answers as a DOM node.
    if (arguments.empty() || arguments[0].type() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    ComPtr<IHTMLDOMNode> option = ComPtr<IDispatch>(arguments[0].asDispatch()).query<IHTMLDOMNode>();
    if (!option) return DISP_E_TYPEMISMATCH;
    Variant before;
    // Any second argument other than an object, empty or null is an index. In range, it becomes
    // the option at that index; out of range, before stays empty and the option goes last, e.g.
    // add(opt, 99) on three options appends.
    if (arguments.size() > 1 && arguments[1].type() != VT_DISPATCH && arguments[1].type() != VT_EMPTY &&
        arguments[1].type() != VT_NULL) {
        Variant index;
        if (HRESULT hr = arguments[1].changeType(VT_I4, index); FAILED(hr)) return hr;
        const std::vector<DomElement*> options = OptionsOf(*self.element());
        if (index.asInt() >= 0 && static_cast<std::size_t>(index.asInt()) < options.size())
            before = Variant(ComPtr<IDispatch>(
                self.page()->objects().element(options[static_cast<std::size_t>(index.asInt())])));
    } else if (arguments.size() > 1) {
        // An object, empty or null second argument is passed to insertBefore as it is.
        before = arguments[1];
    }
    ComPtr<IHTMLDOMNode> added;
    // The option is inserted as a child of the select itself, before the given node.
    return self.insertBefore(option.get(), before, added.put());
}

HRESULT Remove(Self& self, std::uint16_t, const Arguments& arguments, Variant*)
{
    // An index is required, but one out of range is ignored with S_OK.
    if (arguments.empty()) return DISP_E_BADPARAMCOUNT;
    Variant index;
    if (HRESULT hr = arguments[0].changeType(VT_I4, index); FAILED(hr)) return hr;
    const std::vector<DomElement*> options = OptionsOf(*self.element());
    if (index.asInt() < 0 || static_cast<std::size_t>(index.asInt()) >= options.size()) return S_OK;
    ComPtr<IHTMLDOMNode> option = self.page()
                                      ->objects()
                                      .element(options[static_cast<std::size_t>(index.asInt())])
                                      .query<IHTMLDOMNode>();
    ComPtr<IHTMLDOMNode> removed;
    // removeNode with VARIANT_TRUE removes the option together with its subtree from wherever it
    // sits.
    return option->removeNode(VARIANT_TRUE, removed.put());
}

}  // namespace

const DispatchTable<CHTMLElement>& HtmlControlProperties::Members()
{
    // checked and defaultChecked both reflect the checked attribute. defaultValue reflects the
    // value attribute that value uses on generic elements. maxLength reads 2147483647 when its
    // attribute is absent or empty.
    static const Table table{
        {3000, "value", Value},
        {3001, "checked", ReflectFlag("checked")},
        {3002, "defaultChecked", ReflectFlag("checked")},
        {3003, "selected", Selected},
        {3004, "readOnly", ReflectFlag("readonly")},
        {3005, "multiple", ReflectFlag("multiple")},
        {3006, "name", ReflectText("name")},
        {3007, "type", Type},
        {3008, "src", ReflectText("src")},
        {3009, "href", ReflectText("href")},
        {3010, "alt", ReflectText("alt")},
        {3011, "htmlFor", ReflectText("for")},
        {3012, "tabIndex", ReflectNumber("tabindex", 0)},
        {3013, "maxLength", ReflectNumber("maxlength", 2147483647)},
        {3014, "size", ReflectNumber("size", 0)},
        {3015, "rows", ReflectNumber("rows", 0)},
        {3016, "cols", ReflectNumber("cols", 0)},
        {3017, "text", Text},
        {3018, "label", Label},
        {3019, "selectedIndex", SelectedIndexProperty},
        {3020, "options", Options},
        {3021, "length", Length},
        {3022, "add", Add, DispatchMemberKind::Method},
        {3023, "remove", Remove, DispatchMemberKind::Method},
        {3024, "defaultValue", ReflectText("value")},
    };
    return table;
}
