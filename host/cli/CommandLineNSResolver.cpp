/*
 * Serves the --ns declarations to the engine in three ways: a prefix lookup, copying every
 * declaration onto an element as an xmlns attribute, and an extension lookup that always answers
 * with none.
 */
#include "host/cli/CommandLineNSResolver.h"

#include "platform/xml/dom/IXMLDOMElement.h"

HRESULT CommandLineNSResolver::lookupNamespaceURI(const BStr& prefix, BStr* namespaceURI)
{
    if (!namespaceURI) return E_POINTER;
    // The search runs in declaration order, so when a prefix is declared twice the first
    // declaration wins. An undeclared prefix returns S_FALSE and leaves the output untouched.
    for (const auto& [name, uri] : declarations_) {
        if (name == prefix.str()) {
            *namespaceURI = BStr(uri);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CommandLineNSResolver::attachAllNamespaces(IUnknown* xmlElement)
{
    auto element = ComPtr<IUnknown>(xmlElement).query<IXMLDOMElement>();
    if (!element) return E_INVALIDARG;
    for (const auto& [name, uri] : declarations_) {
        HRESULT hr = element->setAttribute(BStr("xmlns:" + name), Variant(uri));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CommandLineNSResolver::lookupExtension(const BStr&, IDispatch** extension)
{
    if (!extension) return E_POINTER;
    *extension = nullptr;
    return S_FALSE;
}
