#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

// The object the configuration stylesheet calls, by name, for each custom
// control a configuration document declares.
struct IXFormsConfigurationReader : IDispatch {
    static constexpr IID iid{0x57f8c849, 0x8db7, 0x479d, {0x80, 0x17, 0x16, 0x2f, 0x59, 0xea, 0xe3, 0x51}};
    using Base = IDispatch;

    // Maps (tag text, datatype text) to a render string, replacing an
    // existing mapping. *result is 0.
    virtual HRESULT AddMapping(const BStr& tagName, const BStr& dataType, const BStr& render,
                               std::int32_t* result) = 0;
    // Adds each URI of the white-space separated list to the style sheets. *result is 0.
    virtual HRESULT AddStylesheetList(const BStr& uriList, std::int32_t* result) = 0;
    // Appends each URI of the list to the script libraries unless it is there. *result is 0.
    virtual HRESULT AddJavaScriptList(const BStr& uriList, std::int32_t* result) = 0;

protected:
    ~IXFormsConfigurationReader() = default;
};
