/*
 * Keeps an event's context nodes by property name for the event() function of expressions.
 * AddString makes a text node in the scratch document and stores it through AddNode.
 * GetContextInfo hands the stored node back with a reference of the caller's own.
 */
#include "engine/framework/CEventContextInfo.h"

#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMText.h"

CEventContextInfo::CEventContextInfo(ComPtr<IXMLDOMDocument> scratchDocument)
    : scratchDocument_(std::move(scratchDocument))
{
}

const DispatchTable<CEventContextInfo>& CEventContextInfo::Members()
{
    using Self = CEventContextInfo;
    using dispatch::Method;
    static const DispatchTable<Self> table{
        {0x60020000, "GetContextInfo", Method(&Self::GetContextInfo)},
        {0x60020001, "AddString", Method(&Self::AddString)},
        {0x60020002, "AddNode", Method(&Self::AddNode)},
    };
    return table;
}

HRESULT CEventContextInfo::GetContextInfo(const BStr& property, IUnknown** node)
{
    // The out value is cleared first, so an unknown property gives E_FAIL with null.
    if (!node) return E_POINTER;
    *node = nullptr;
    auto found = nodes_.find(property.str());
    if (found == nodes_.end()) return E_FAIL;
    *node = ComPtr<IUnknown>(found->second).detach();
    return S_OK;
}

HRESULT CEventContextInfo::AddString(const BStr& property, const BStr& value)
{
    if (!scratchDocument_) return error_info::Fail(E_FAIL, "The event system has no document for text");
    ComPtr<IXMLDOMText> text;
    if (HRESULT hr = scratchDocument_->createTextNode(value, text.put()); FAILED(hr)) return hr;
    return AddNode(property, text.get());
}

// The first node stored under a property stays.
HRESULT CEventContextInfo::AddNode(const BStr& property, IUnknown* node)
{
    if (!node) return E_POINTER;
    // try_emplace leaves an existing entry as it is, so a repeated property still returns S_OK.
    nodes_.try_emplace(property.str(), ComPtr<IUnknown>(node));
    return S_OK;
}
