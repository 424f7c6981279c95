#include "platform/com/Variant.h"

#include <cmath>
#include <limits>

#include "platform/com/IDispatch.h"
#include "platform/text/NumberText.h"

Variant::Variant() = default;
Variant::Variant(const Variant& other) = default;
Variant::Variant(Variant&& other) noexcept = default;
Variant& Variant::operator=(const Variant& other) = default;
Variant& Variant::operator=(Variant&& other) noexcept = default;
Variant::~Variant() = default;

Variant Variant::Null()
{
    Variant value;
    value.type_ = VT_NULL;
    return value;
}

Variant Variant::Error(HRESULT code)
{
    Variant value;
    value.type_ = VT_ERROR;
    value.integer_ = code;
    return value;
}

Variant Variant::Short(std::int16_t number)
{
    Variant value;
    value.type_ = VT_I2;
    value.integer_ = number;
    return value;
}

Variant::Variant(std::int32_t value) : type_(VT_I4), integer_(value) {}

Variant::Variant(double value) : type_(VT_R8), real_(value) {}

Variant Variant::Float(float number)
{
    Variant value;
    value.type_ = VT_R4;
    value.real_ = number;
    return value;
}

// Booleans keep their value in integer_, which operator== compares in its default branch.
Variant::Variant(bool value) : type_(VT_BOOL), integer_(ToVariantBool(value)) {}

Variant::Variant(BStr text) : type_(VT_BSTR), text_(std::move(text)) {}

Variant::Variant(std::string text) : type_(VT_BSTR), text_(std::move(text)) {}

Variant::Variant(const char* text) : type_(VT_BSTR), text_(BStr(text)) {}

Variant::Variant(ComPtr<IDispatch> object) : type_(VT_DISPATCH), dispatch_(std::move(object)) {}

Variant::Variant(ComPtr<IUnknown> object) : type_(VT_UNKNOWN), unknown_(std::move(object)) {}

Variant Variant::Bytes(std::vector<std::uint8_t> bytes)
{
    Variant value;
    // The array flag is combined with the element type, so one value records both that it is an
    // array and of what.
    value.type_ = static_cast<VarType>(VT_ARRAY | VT_UI1);
    // Copies of the Variant share this SafeArray through the shared_ptr, and operator== compares
    // that pointer rather than the contents.
    auto array = std::make_shared<SafeArray>();
    array->elementType = VT_UI1;
    array->bytes = std::move(bytes);
    value.array_ = std::move(array);
    return value;
}

Variant Variant::Array(std::vector<Variant> items)
{
    Variant value;
    value.type_ = static_cast<VarType>(VT_ARRAY | VT_VARIANT);
    auto array = std::make_shared<SafeArray>();
    array->items = std::move(items);
    value.array_ = std::move(array);
    return value;
}

namespace {

bool IsNumeric(VarType type)
{
    return type == VT_I2 || type == VT_I4 || type == VT_UI1 || type == VT_R4 || type == VT_R8;
}

double NumericValue(const Variant& value)
{
    // R4 and R8 read the real payload; the other numeric types read the integer payload, widened
    // to double.
    return value.type() == VT_R4 || value.type() == VT_R8 ? value.asDouble() : value.asInt();
}

// Rounds half to even, as integer conversions of the object model do.
HRESULT ToInteger(double number, double low, double high, std::int32_t& out)
{
    // NaN fails both range comparisons below and would slip through to the cast, so it is rejected
    // first.
    if (std::isnan(number)) return DISP_E_TYPEMISMATCH;
    // std::nearbyint follows the current rounding mode; under the default mode 2.5 gives 2 and
    // -1.5 gives -2.
    double rounded = std::nearbyint(number);
    // The range is checked after rounding: for VT_I2, 32767.4 rounds to 32767 and passes, while
    // 32767.6 rounds to 32768 and fails.
    if (rounded < low || rounded > high) return DISP_E_TYPEMISMATCH;
    out = static_cast<std::int32_t>(rounded);
    return S_OK;
}

// Text to number: a decimal that fills the text; "true"/"false" are not numbers.
HRESULT TextToNumber(const BStr& text, double& out)
{
    auto number = number_text::ParseDecimal(text.view());
    if (!number) return DISP_E_TYPEMISMATCH;
    out = *number;
    return S_OK;
}

HRESULT ToText(const Variant& value, Variant& out)
{
    switch (value.type()) {
        case VT_EMPTY:
            // An empty value becomes an empty string instead of failing.
            out = Variant(BStr(""));
            return S_OK;
        case VT_BSTR:
            out = value;
            return S_OK;
        case VT_BOOL:
            out = Variant(BStr(value.asBool() ? "true" : "false"));
            return S_OK;
        case VT_I2:
        case VT_I4:
        case VT_UI1:
            out = Variant(BStr(std::to_string(value.asInt())));
            return S_OK;
        case VT_R4:
        case VT_R8:
            out = Variant(BStr(number_text::FormatNumber(value.asDouble())));
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToDouble(const Variant& value, double& out)
{
    if (IsNumeric(value.type())) {
        out = NumericValue(value);
        return S_OK;
    }
    switch (value.type()) {
        case VT_EMPTY:
            out = 0;
            return S_OK;
        case VT_BOOL:
            // True becomes -1, not 1, so converting VT_BOOL true to VT_I4 yields -1.
            out = value.asBool() ? -1 : 0;
            return S_OK;
        case VT_BSTR:
            return TextToNumber(value.asString(), out);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToBool(const Variant& value, bool& out)
{
    if (value.type() == VT_BOOL) {
        out = value.asBool();
        return S_OK;
    }
    if (value.type() == VT_BSTR) {
        const std::string& text = value.asString().str();
        if (text == "true" || text == "True" || text == "TRUE") {
            out = true;
            return S_OK;
        }
        if (text == "false" || text == "False" || text == "FALSE") {
            out = false;
            return S_OK;
        }
    }
    double number = 0;
    HRESULT hr = ToDouble(value, number);
    if (FAILED(hr)) return hr;
    // Any nonzero number, NaN included, gives true; the text "0" gives false.
    out = number != 0;
    return S_OK;
}

HRESULT ConvertScalar(const Variant& value, VarType target, Variant& out)
{
    double number = 0;
    std::int32_t integer = 0;
    HRESULT hr = S_OK;
    switch (target) {
        case VT_EMPTY:
            out = Variant();
            return S_OK;
        case VT_NULL:
            out = Variant::Null();
            return S_OK;
        case VT_BSTR:
            return ToText(value, out);
        case VT_R8:
        case VT_R4:
            hr = ToDouble(value, number);
            if (FAILED(hr)) return hr;
            out = target == VT_R8 ? Variant(number) : Variant::Float(static_cast<float>(number));
            return S_OK;
        case VT_I4:
        case VT_I2:
            hr = ToDouble(value, number);
            if (SUCCEEDED(hr)) {
                const bool wide = target == VT_I4;
                // The I2 bounds are written as doubles, so both arms of each conditional have type
                // double.
                hr = ToInteger(number, wide ? std::numeric_limits<std::int32_t>::min() : -32768.0,
                               wide ? std::numeric_limits<std::int32_t>::max() : 32767.0, integer);
            }
            if (FAILED(hr)) return hr;
            // The range check above guarantees the value fits in int16 before the cast.
            out = target == VT_I4 ? Variant(integer) : Variant::Short(static_cast<std::int16_t>(integer));
            return S_OK;
        case VT_BOOL: {
            bool flag = false;
            hr = ToBool(value, flag);
            if (FAILED(hr)) return hr;
            out = Variant(flag);
            return S_OK;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

HRESULT Variant::changeType(VarType target, Variant& out) const
{
    // Arrays never take this shortcut, so converting an array to its own type falls through to the
    // rejection below.
    if (target == type_ && !(type_ & VT_ARRAY)) {
        out = *this;
        return S_OK;
    }
    // Null converts only to itself, handled above, or to empty, handled by ConvertScalar.
    if (type_ == VT_NULL && target != VT_NULL && target != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    if (type_ == VT_DISPATCH) {
        if (target == VT_UNKNOWN) {
            // Converting to VT_UNKNOWN wraps the same object pointer without calling the object,
            // even when that pointer is null.
            out = Variant(ComPtr<IUnknown>(dispatch_.get()));
            return S_OK;
        }
        // An object converts through the value of its default member.
        if (!dispatch_) return DISP_E_TYPEMISMATCH;
        Variant defaultValue;
        HRESULT hr = dispatch_->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {}, &defaultValue);
        // A default member that yields another object is rejected, so the recursion below never
        // re-enters this object branch.
        if (FAILED(hr) || defaultValue.type() == VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        return defaultValue.changeType(target, out);
    }
    if (type_ == VT_UNKNOWN || type_ == VT_ERROR || (type_ & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
    // Converting into a temporary leaves out unchanged when the conversion fails.
    Variant converted;
    HRESULT hr = ConvertScalar(*this, target, converted);
    if (FAILED(hr)) return hr;
    out = std::move(converted);
    return S_OK;
}

bool operator==(const Variant& a, const Variant& b)
{
    // Values of different types are never equal, so Variant(1) and Variant(1.0) differ.
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case VT_EMPTY:
        case VT_NULL:
            return true;
        case VT_R4:
        case VT_R8:
            // Reals compare by value, so a NaN never equals itself.
            return a.real_ == b.real_;
        case VT_BSTR:
            return a.text_ == b.text_;
        case VT_DISPATCH:
            return a.dispatch_ == b.dispatch_;
        case VT_UNKNOWN:
            return a.unknown_ == b.unknown_;
        default:
            // Arrays compare by shared pointer identity: two arrays built separately with the same
            // bytes differ, while copies of one Variant are equal.
            if (a.type_ & VT_ARRAY) return a.array_ == b.array_;
            return a.integer_ == b.integer_;
    }
}
