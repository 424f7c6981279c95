#pragma once
#include "platform/xml/xslt/IXSLTemplate.h"

// One run of a compiled stylesheet over an input node. Extension objects
// are reached from expressions by namespace URI and called by name.
struct IXSLProcessor : IDispatch {
    static constexpr IID iid{0x22de2c5c, 0x8bae, 0x42fe, {0x8a, 0x30, 0xe6, 0x3c, 0xb2, 0x4e, 0xad, 0x1d}};
    using Base = IDispatch;

    // Any node: element, attribute, text or document (VT_UNKNOWN/VT_DISPATCH).
    virtual HRESULT put_input(const Variant& input) = 0;
    virtual HRESULT get_input(Variant* input) = 0;
    virtual HRESULT get_ownerTemplate(IXSLTemplate** owner) = 0;
    // Runs the transformation; *done true when it completed. A failure (an
    // extension call that fails, a type error) returns an error with error
    // information.
    virtual HRESULT transform(VARIANT_BOOL* done) = 0;
    virtual HRESULT reset() = 0;
    virtual HRESULT get_output(Variant* output) = 0;
    // A top-level parameter value (number, string, boolean or node set)
    // for the next transformations.
    virtual HRESULT addParameter(const BStr& name, const Variant& value, const BStr& namespaceURI) = 0;
    // Registers (or, for the same URI, replaces) an extension object.
    virtual HRESULT addObject(IDispatch* object, const BStr& namespaceURI) = 0;

protected:
    ~IXSLProcessor() = default;
};
