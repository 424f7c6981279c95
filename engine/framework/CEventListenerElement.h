#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/actions/IXFormsAction.h"
#include "engine/framework/CXFormsContextElement.h"
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_EventListenerElement{
    0x227f2f88, 0xff5d, 0x47da, {0x91, 0x20, 0x1b, 0x47, 0x25, 0xbb, 0x8b, 0xa1}};
inline constexpr const char* kEventListenerElementProgId = "formcore.EventListenerElement";

// The listener element of XML Events: it carries the attributes of XML
// Events without a prefix ("event", "observer", "phase", "target",
// "propagate", "defaultAction", "handler") and, when its event arrives, only
// passes it on to its handler. It has no work of its own.
class CEventListenerElement : public CXFormsContextElement<CEventListenerElement, IXFormsAction> {
public:
    static const Table& Members();

    // IXFormsAction
    HRESULT PerformAction(IDOMEventObject* event) override;

protected:
    std::optional<std::string> xmlEventsAttribute(std::string_view localName) const override;
};
