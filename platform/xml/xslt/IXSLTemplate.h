#pragma once
#include "platform/xml/dom/IXMLDOMNode.h"

struct IXSLProcessor;

// A compiled stylesheet ("Msxml2.XSLTemplate.4.0"). putref_stylesheet
// compiles a copy of the given document; a stylesheet that does not compile
// fails there or at createProcessor, with error information.
struct IXSLTemplate : IDispatch {
    static constexpr IID iid{0x4a7370a5, 0x03a8, 0x49b4, {0xbb, 0x51, 0x27, 0x6b, 0x75, 0x2f, 0xe1, 0xa8}};
    using Base = IDispatch;

    virtual HRESULT putref_stylesheet(IXMLDOMNode* stylesheet) = 0;
    virtual HRESULT get_stylesheet(IXMLDOMNode** stylesheet) = 0;
    virtual HRESULT createProcessor(IXSLProcessor** processor) = 0;

protected:
    ~IXSLTemplate() = default;
};
