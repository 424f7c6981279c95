#pragma once
#include <string>

#include "engine/framework/EventSourceSubscription.h"
#include "platform/com/ComObject.h"
#include "platform/com/IDispatch.h"

class CRepeatItem;

// Hears the focus-in events that reach a repeat item's element (from the
// item's own controls and from the items of repeats nested in it) and
// hands the element that took the focus to the item. It holds its item
// without a count: the item ends the subscription and clears the pointer
// when it lets go of its element, so a sink kept alive by the page never
// calls into an item that is gone.
class CRepeatItemFocusSink : public ComObject<IDispatch> {
public:
    HRESULT Connect(IUnknown* itemElement);
    void Disconnect();

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

protected:
    explicit CRepeatItemFocusSink(CRepeatItem& item) : item_(&item) {}

private:
    CRepeatItem* item_;  // not counted; cleared by Disconnect
    EventSourceSubscription subscription_;
};
