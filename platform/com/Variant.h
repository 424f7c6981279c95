#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"

struct IDispatch;

enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
};

// The 16-bit boolean of every interface: true is exactly -1 (0xFFFF).
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
constexpr VARIANT_BOOL ToVariantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}
// Any non-zero value reads as true.
constexpr bool IsTrue(VARIANT_BOOL value)
{
    return value != VARIANT_FALSE;
}

class Variant;

// A one-dimensional array with lower bound 0: bytes (VT_UI1) or variants.
struct SafeArray {
    VarType elementType = VT_VARIANT;
    std::vector<std::uint8_t> bytes;  // when elementType is VT_UI1
    std::vector<Variant> items;       // when elementType is VT_VARIANT
};

// A loosely typed value. Copying a Variant copies strings and arrays and
// takes a new reference to objects (VariantCopy).
class Variant {
public:
    Variant();  // VT_EMPTY
    // Out of line, so that this header needs only a declaration of IDispatch.
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();
    static Variant Null();
    static Variant Error(HRESULT code);
    static Variant Short(std::int16_t value);
    Variant(std::int32_t value);
    Variant(double value);
    static Variant Float(float value);
    Variant(bool value);  // VT_BOOL, normalised to VARIANT_TRUE / VARIANT_FALSE
    Variant(BStr text);
    Variant(std::string text);
    Variant(const char* text);
    Variant(ComPtr<IDispatch> object);
    Variant(ComPtr<IUnknown> object);
    static Variant Bytes(std::vector<std::uint8_t> bytes);
    static Variant Array(std::vector<Variant> items);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VT_EMPTY; }

    // Typed readers; each requires the matching type.
    std::int32_t asInt() const { return integer_; }  // VT_I2, VT_I4, VT_UI1, VT_ERROR
    double asDouble() const { return real_; }        // VT_R4, VT_R8
    bool asBool() const { return integer_ != 0; }    // VT_BOOL: any non-zero is true
    VARIANT_BOOL asVariantBool() const { return ToVariantBool(integer_ != 0); }
    const BStr& asString() const { return text_; }  // VT_BSTR
    IDispatch* asDispatch() const { return dispatch_.get(); }
    IUnknown* asUnknown() const { return unknown_.get(); }
    const SafeArray* asArray() const { return array_.get(); }

    // VariantChangeType: converts into `out` (which may be this object).
    // Numbers become text with "." whatever the locale; booleans become
    // "true"/"false"; an object converts through its default member.
    // Fails with DISP_E_TYPEMISMATCH when there is no conversion.
    HRESULT changeType(VarType target, Variant& out) const;

    void clear() { *this = Variant(); }

    friend bool operator==(const Variant& a, const Variant& b);

private:
    VarType type_ = VT_EMPTY;
    std::int32_t integer_ = 0;
    double real_ = 0;
    BStr text_;
    ComPtr<IDispatch> dispatch_;
    ComPtr<IUnknown> unknown_;
    std::shared_ptr<const SafeArray> array_;
};
