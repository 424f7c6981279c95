#pragma once
#include "engine/framework/IXFormsElement.h"

// The instance element: one XML document of instance data for its model,
// loaded from "src" or from the element's inline content, with a copy of it
// as first loaded for reset.
struct IXFormsInstance : IXFormsElement {
    static constexpr IID iid{0x6a4f2d10, 0x5b3e, 0x4c71, {0x8e, 0x22, 0x91, 0x0d, 0x4b, 0x7a, 0x33, 0xc5}};
    using Base = IXFormsElement;

    // Loads the document; a failure raises a link exception at the model.
    virtual HRESULT Initialize() = 0;
    // The current document becomes a fresh copy of the one first loaded.
    virtual HRESULT Reset() = 0;
    // The current document; null before Initialize.
    virtual HRESULT GetDocument(IDispatch** document) = 0;
    virtual HRESULT get_document(IDispatch** document) = 0;
    // Replaces the current document (not the reset copy); anything that is
    // not an XML document is ignored.
    virtual HRESULT put_document(IDispatch* document) = 0;

protected:
    ~IXFormsInstance() = default;
};
