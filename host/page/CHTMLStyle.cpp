/*
 * Gives script a style object over one element, either its inline style attribute or its runtime
 * style. Each read or write of a property parses the whole declaration set anew (read), changes
 * one entry, and writes the whole set back (write), so nothing is cached between calls except the
 * names script has used. Names outside the member table get ids of their own in propertyNames_,
 * and Invoke maps those ids to getProperty or setProperty. Names starting with "pixel" read and
 * write the named property as a whole number of pixels, and numbers given for properties outside a
 * short unitless list get "px" appended.
 */
#include "host/page/CHTMLStyle.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "host/css/StyleDeclarations.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/page/CHTMLElement.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace {

// Properties whose numbers have no unit; every other number is pixels.
constexpr std::array<std::string_view, 6> kUnitlessProperties{"z-index",     "opacity", "font-weight",
                                                              "line-height", "zoom",    "flex"};

// pixelWidth, pixelHeight, pixelLeft, pixelTop: the number of pixels of
// width, height, left and top.
std::string PixelPropertyTarget(std::string_view name)
{
    // "pixelWidth" gives "width" and "PixelLeft" gives "left". "pixel" on its own, or any other
    // name, gives empty text and is treated as an ordinary property.
    if (name.size() <= 5 || !AsciiCase::startsWithIgnoringCase(name, "pixel")) return {};
    return AsciiCase::lower(name.substr(5));
}

HRESULT ValueText(const std::string& cssName, const Variant& value, std::string& text)
{
    // Empty or null gives empty text, the same value that removeAttribute sets to remove a
    // property.
    if (value.type() == VT_EMPTY || value.type() == VT_NULL) {
        text.clear();
        return S_OK;
    }
    Variant converted;
    if (HRESULT hr = value.changeType(VT_BSTR, converted); FAILED(hr)) return hr;
    text = converted.asString().str();
    // Only numeric variant types get a unit; a string "10" stays "10". For width, the number 10
    // becomes "10px", while a property whose CSS name is "opacity" keeps 0.5 as "0.5".
    const bool isNumber =
        value.type() == VT_I2 || value.type() == VT_I4 || value.type() == VT_R4 || value.type() == VT_R8;
    const bool isUnitless = std::find(kUnitlessProperties.begin(), kUnitlessProperties.end(), cssName) !=
                            kUnitlessProperties.end();
    if (isNumber && !isUnitless) text += "px";
    return S_OK;
}

// Keeps the leading run of signs, digits and dots and truncates toward zero: "12.7px" reads as 12
// and "-3.5px" as -3. A value that does not parse reads as 0.
std::int32_t PixelsOf(const std::string& value)
{
    const std::optional<double> pixels = number_text::ParseDecimal(
        std::string_view(value).substr(0, value.find_first_not_of("-+0123456789.")));
    return pixels ? static_cast<std::int32_t>(*pixels) : 0;
}

}  // namespace

const DispatchTable<CHTMLStyle>& CHTMLStyle::Members()
{
    using Self = CHTMLStyle;
    using dispatch::Method;
    // A missing flags argument defaults to 0. A missing setAttribute value is empty, which removes
    // the property.
    static const DispatchTable<Self> table{
        {1, "getAttribute", Method(&Self::getAttribute, {Variant(0)})},
        {2, "setAttribute", Method(&Self::setAttribute, {Variant(), Variant(0)})},
        {3, "removeAttribute", Method(&Self::removeAttribute, {Variant(0)})},
        {4, "cssText", dispatch::Property(&Self::get_cssText, &Self::put_cssText)},
    };
    return table;
}

// Any other name is a style property: it gets an id of its own the first
// time it is asked for.
HRESULT CHTMLStyle::GetIDsOfNames(const std::string& name, DISPID* id)
{
    // Table names come first, so "cssText" never becomes a property id.
    if (SUCCEEDED(Members().idOfName(name, id))) return S_OK;
    if (name.empty()) return DISP_E_UNKNOWNNAME;
    // Names are kept exactly as given, with case. Each new name takes the next id, and ids stay
    // fixed for the life of this object.
    auto found = std::find(propertyNames_.begin(), propertyNames_.end(), name);
    if (found == propertyNames_.end()) found = propertyNames_.insert(propertyNames_.end(), name);
    *id = firstPropertyId + static_cast<DISPID>(found - propertyNames_.begin());
    return S_OK;
}

HRESULT CHTMLStyle::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                           Variant* result)
{
    if (id < firstPropertyId) return Members().invoke(*this, id, flags, arguments, result);
    const std::size_t index = static_cast<std::size_t>(id - firstPropertyId);
    // An id never handed out by GetIDsOfNames is not a member.
    if (index >= propertyNames_.size()) return DISP_E_MEMBERNOTFOUND;
    const std::string name = propertyNames_[index];
    // Only a put that carries a value writes; every other call, including a put with no argument,
    // reads.
    if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty()) return setProperty(name, arguments[0]);
    return getProperty(name, result);
}

HRESULT CHTMLStyle::getAttribute(const BStr& name, std::int32_t, Variant* value)
{
    return getProperty(name.str(), value);
}

HRESULT CHTMLStyle::setAttribute(const BStr& name, const Variant& value, std::int32_t)
{
    return setProperty(name.str(), value);
}

HRESULT CHTMLStyle::removeAttribute(const BStr& name, std::int32_t, VARIANT_BOOL* removed)
{
    // Sets empty text to remove the property and writes back only if something changed, so
    // removing an absent property leaves the attribute untouched.
    StyleDeclarations style;
    if (HRESULT hr = read(style); FAILED(hr)) return hr;
    const bool changed = style.set(name.str(), std::string());
    if (removed) *removed = ToVariantBool(changed);
    return changed ? write(style) : S_OK;
}

HRESULT CHTMLStyle::get_display(BStr* value)
{
    Variant text;
    HRESULT hr = getProperty("display", &text);
    if (value) *value = text.asString();
    return hr;
}

HRESULT CHTMLStyle::put_display(const BStr& value)
{
    return setProperty("display", Variant(value));
}

HRESULT CHTMLStyle::get_visibility(BStr* value)
{
    Variant text;
    HRESULT hr = getProperty("visibility", &text);
    if (value) *value = text.asString();
    return hr;
}

HRESULT CHTMLStyle::put_visibility(const BStr& value)
{
    return setProperty("visibility", Variant(value));
}
HRESULT CHTMLStyle::get_width(Variant* value)
{
    return getProperty("width", value);
}
HRESULT CHTMLStyle::put_width(const Variant& value)
{
    return setProperty("width", value);
}
HRESULT CHTMLStyle::get_height(Variant* value)
{
    return getProperty("height", value);
}
HRESULT CHTMLStyle::put_height(const Variant& value)
{
    return setProperty("height", value);
}

HRESULT CHTMLStyle::get_cssText(BStr* text)
{
    if (!text) return E_POINTER;
    StyleDeclarations style;
    // The text is written even when the read fails, from the empty declaration set.
    HRESULT hr = read(style);
    *text = BStr(style.cssText());
    return hr;
}

HRESULT CHTMLStyle::put_cssText(const BStr& text)
{
    // The parsed text replaces every declaration; empty text makes write drop the inline
    // attribute.
    return write(StyleDeclarations::parse(text.str()));
}

HRESULT CHTMLStyle::read(StyleDeclarations& style) const
{
    if (!element_->element()) return error_info::Fail(E_UNEXPECTED, "the page of this node is gone");
    // Inline style is parsed from the attribute on every read; runtime style is copied from the
    // element.
    style = kind_ == Kind::Inline ? StyleDeclarations::parse(element_->element()->getAttribute("style"))
                                  : element_->runtimeStyle();
    return S_OK;
}

HRESULT CHTMLStyle::write(const StyleDeclarations& style)
{
    if (!element_->element()) return error_info::Fail(E_UNEXPECTED, "the page of this node is gone");
    if (kind_ == Kind::Runtime) {
        element_->setRuntimeStyle(style);
    } else if (style.empty()) {
        element_->element()->removeAttribute("style");
    } else {
        // A refused attribute write is reported as out of memory, with the document's text memory
        // refusal as the message.
        if (!element_->element()->setAttribute("style", style.cssText()))
            return error_info::Fail(E_OUTOFMEMORY,
                                    element_->element()->ownerDocument().textMemory().refusal("style"));
    }
    return S_OK;
}

HRESULT CHTMLStyle::getProperty(const std::string& name, Variant* value)
{
    if (!value) return E_POINTER;
    StyleDeclarations style;
    if (HRESULT hr = read(style); FAILED(hr)) return hr;
    const std::string pixelTarget = PixelPropertyTarget(name);
    // A pixel name always reads as an integer, and as 0 when the property is unset.
    if (!pixelTarget.empty()) {
        *value = Variant(PixelsOf(style.get(pixelTarget)));
        return S_OK;
    }
    *value = Variant(style.get(name));
    return S_OK;
}

HRESULT CHTMLStyle::setProperty(const std::string& name, const Variant& value)
{
    StyleDeclarations style;
    if (HRESULT hr = read(style); FAILED(hr)) return hr;
    const std::string pixelTarget = PixelPropertyTarget(name);
    const std::string target = pixelTarget.empty() ? name : pixelTarget;
    std::string text;
    if (HRESULT hr = ValueText(StyleDeclarations::cssName(target), value, text); FAILED(hr)) return hr;
    // The number 10 is already "10px" from ValueText and is left alone, while the string "10"
    // becomes "10px".
    if (!pixelTarget.empty() && !text.empty() && text.back() != 'x') text += "px";
    // When set reports no change, the element is not written at all.
    if (!style.set(target, std::move(text))) return S_OK;
    return write(style);
}
