#pragma once
#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IElementBehaviorSite.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_WindowCommunication{
    0x6a1f3c2e, 0x94b7, 0x4d58, {0xa1, 0x0e, 0x5c, 0x27, 0x83, 0xf4, 0x19, 0xb6}};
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
