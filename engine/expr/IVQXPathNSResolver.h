#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

// What the compiler asks of whoever owns the expressions (the model): the
// namespaces in scope and the extension objects it serves.
struct IVQXPathNSResolver : IUnknown {
    static constexpr IID iid{0xeb9b77f5, 0x7b24, 0x43c6, {0xa1, 0x08, 0x7a, 0x61, 0xdc, 0x20, 0x9d, 0x9b}};
    using Base = IUnknown;

    // S_OK and the URI when the prefix is known.
    virtual HRESULT lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI) = 0;
    // Puts every namespace declaration that expressions may use, as xmlns:
    // attributes, on the given stylesheet element.
    virtual HRESULT attachAllNamespaces(IUnknown* xmlElement) = 0;
    // S_OK and an object for a namespace whose functions the resolver serves.
    virtual HRESULT lookupExtension(const BStr& namespaceURI, IDispatch** extension) = 0;

protected:
    ~IVQXPathNSResolver() = default;
};
