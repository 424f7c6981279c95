#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"

// Receives the problems a SAX reader meets, each with its place in the
// document (1-based line and column) and a parse-error code. The reader goes
// on after each where the document lets it; a failure returned here stops
// the parse.
struct ISAXErrorHandler : IUnknown {
    static constexpr IID iid{0x3b1a0403, 0x7c2e, 0x4f10, {0x9a, 0x04, 0, 0, 0, 0, 0, 0x03}};
    using Base = IUnknown;

    // A recoverable violation (an undefined namespace prefix, for example).
    virtual HRESULT error(long line, long column, const BStr& message, HRESULT code) = 0;
    // A well-formedness violation.
    virtual HRESULT fatalError(long line, long column, const BStr& message, HRESULT code) = 0;
    virtual HRESULT ignorableWarning(long line, long column, const BStr& message, HRESULT code) = 0;

protected:
    ~ISAXErrorHandler() = default;
};
