#pragma once
#include <cstdint>
#include <string>

#include "platform/com/IDispatch.h"

// Name lookup options of IDispatchEx::GetDispID.
enum DispatchExOptions : std::uint32_t {
    fdexNameCaseSensitive = 0x1,
    fdexNameEnsure = 0x2,  // create the member (an expando) when it does not exist
};

// By-name access to an object whose members can be added at run time, such
// as the global object of page script. Unlike IDispatch, names can be looked
// up with their case respected.
struct IDispatchEx : IDispatch {
    static constexpr IID iid{0x3b1a0002, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0e}};
    using Base = IDispatch;

    virtual HRESULT GetDispID(const std::string& name, std::uint32_t options, DISPID* id) = 0;
    virtual HRESULT InvokeEx(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                             Variant* result) = 0;

protected:
    ~IDispatchEx() = default;
};
