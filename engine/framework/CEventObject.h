#pragma once
#include <cstdint>

#include "engine/framework/IDOMEventContextInfo.h"
#include "engine/framework/IDOMEventObject.h"
#include "engine/framework/IDOMEventObject2.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// An event of the engine: what listeners and page script read of it
// (IDOMEventObject), and what the dispatcher sets up as it carries it from
// node to node (IDOMEventObject2). initEvent makes it ready for another
// dispatch; each dispatch overwrites target, current target and phase.
class CEventObject : public ComObject<DispatchObject<CEventObject, IDOMEventObject>, IDOMEventObject2> {
public:
    static const DispatchTable<CEventObject>& Members();

    // IDOMEventObject
    HRESULT get_type(BStr* type) override;
    HRESULT get_target(IDispatch** target) override;
    HRESULT get_currentTarget(IDispatch** target) override;
    HRESULT get_eventPhase(std::uint32_t* phase) override;
    HRESULT get_bubbles(VARIANT_BOOL* bubbles) override;
    HRESULT get_cancelable(VARIANT_BOOL* cancelable) override;
    HRESULT get_timeStamp(std::uint32_t* timeStamp) override;
    HRESULT get_info(IDOMEventContextInfo** info) override;
    HRESULT stopPropagation() override;
    HRESULT preventDefault() override;
    HRESULT initEvent(const BStr& type, VARIANT_BOOL canBubble, VARIANT_BOOL cancelable) override;

    // IDOMEventObject2
    HRESULT put_target(IDispatch* target) override;
    HRESULT put_currentTarget(IDispatch* target) override;
    HRESULT put_eventPhase(std::uint32_t phase) override;
    HRESULT get_stopped(VARIANT_BOOL* stopped) override;
    HRESULT get_prevented(VARIANT_BOOL* allowed) override;
    HRESULT put_info(IDOMEventContextInfo* info) override;

private:
    BStr type_;  // null until initEvent
    ComPtr<IDispatch> target_;
    ComPtr<IDispatch> currentTarget_;
    ComPtr<IDOMEventContextInfo> info_;
    std::uint32_t phase_ = 0;
    bool bubbles_ = false;
    bool cancelable_ = false;
    bool stopped_ = false;
    bool defaultAllowed_ = true;
};
