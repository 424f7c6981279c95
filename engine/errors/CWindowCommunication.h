#pragma once
#include "engine/framework/ElementClassIds.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IElementBehaviorSite.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"

inline constexpr const char* kWindowCommunicationProgId = "formcore.WindowCommunication";

// The behaviour of the error page's "erdicotr" element: when the page is
// ready, it finds the model that opened the page by the key in the page's
// URL and hands the model the page's window, so that the model can write
// its errors there.
class CWindowCommunication : public ComObject<IElementBehavior> {
public:
    HRESULT Init(IElementBehaviorSite* site) override;
    // Document ready runs the hand-shake; other notifications are ignored.
    HRESULT Notify(std::int32_t event, Variant* argument) override;
    HRESULT Detach() override;

private:
    void ReportWindowToModel();

    ComPtr<IElementBehaviorSite> site_;
};
