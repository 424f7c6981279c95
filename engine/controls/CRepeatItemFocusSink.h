#pragma once
#include "engine/framework/CEventSourceSink.h"

class CRepeatItem;

// Hears the focus-in events that reach a repeat item's element (from the
// item's own controls and from the items of repeats nested in it) and
// hands the element that took the focus to the item.
class CRepeatItemFocusSink : public CEventSourceSink<CRepeatItem> {
public:
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

protected:
    explicit CRepeatItemFocusSink(CRepeatItem& item) : CEventSourceSink(item) {}
};
