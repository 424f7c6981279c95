#pragma once
#include <map>
#include <string>

#include "engine/framework/IDOMEventContextInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

// The context information an event carries: nodes by property name
// (compared exactly), read by the event() function of expressions. Strings
// are stored as text nodes of the scratch document of the window's event
// system.
class CEventContextInfo : public ComObject<DispatchObject<CEventContextInfo, IDOMEventContextInfo>> {
public:
    static const DispatchTable<CEventContextInfo>& Members();

    HRESULT GetContextInfo(const BStr& property, IUnknown** node) override;
    HRESULT AddString(const BStr& property, const BStr& value) override;
    HRESULT AddNode(const BStr& property, IUnknown* node) override;

protected:
    // scratchDocument: where AddString makes its text nodes (may be null:
    // then AddString fails).
    explicit CEventContextInfo(ComPtr<IXMLDOMDocument> scratchDocument);

private:
    ComPtr<IXMLDOMDocument> scratchDocument_;
    std::map<std::string, ComPtr<IUnknown>> nodes_;
};
