#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/IUnknown.h"
#include "platform/com/Variant.h"

using DISPID = std::int32_t;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;

enum DispatchFlags : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
    DISPATCH_PROPERTYPUTREF = 8,
};

// Arguments of a by-name call, first argument first.
using DispatchArguments = std::vector<Variant>;

// By-name access to an object's members and properties: XSLT extension
// calls, page script and callback objects all go through it. Names are
// matched without regard to case.
struct IDispatch : IUnknown {
    static constexpr IID iid{0x3b1a0002, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
    using Base = IUnknown;

    virtual HRESULT GetIDsOfNames(const std::string& name, DISPID* id) = 0;
    virtual HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                           Variant* result) = 0;

protected:
    ~IDispatch() = default;
};

// Looks the name up and invokes it.
HRESULT InvokeByName(IDispatch* object, std::string_view name, std::uint16_t flags,
                     const DispatchArguments& arguments, Variant* result);
