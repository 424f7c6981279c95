#pragma once
#include <cstdint>

#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IElementBehaviorSite.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

struct IElementBehaviorSite;
struct IHTMLElement;
struct IHTMLWindow2;

// The example behaviour: an element that counts the ticks of a timer of its
// page ("interval" milliseconds, 1000 unless the element says otherwise)
// and shows "ticks: N". Script reaches it through its element: reset()
// starts the count again, ticks reads it.
class CTickerBehavior : public ComObject<DispatchObject<CTickerBehavior, IDispatch>, IElementBehavior> {
public:
    static const DispatchTable<CTickerBehavior>& Members();

    HRESULT Init(IElementBehaviorSite* site) override;
    HRESULT Notify(std::int32_t event, Variant* argument) override;
    HRESULT Detach() override;

    void tick();
    void reset();

private:
    void show();
    void scheduleTick();
    ComPtr<IHTMLWindow2> window() const;

    ComPtr<IElementBehaviorSite> site_;
    std::int32_t ticks_ = 0;
    std::int32_t timer_ = 0;
};
