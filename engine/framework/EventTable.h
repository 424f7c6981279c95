#pragma once
#include <string_view>

#include "platform/com/Variant.h"

// What the engine knows of an event name: whether the browser raises it
// itself (native), whether it bubbles and whether its default action can be
// cancelled.
struct EventFlags {
    VARIANT_BOOL native = VARIANT_FALSE;
    VARIANT_BOOL bubbles = VARIANT_FALSE;
    VARIANT_BOOL cancelable = VARIANT_FALSE;
};

// The known event names: the browser's own events the engine bridges and the
// XForms and DOM events the engine raises. Built once, on first use, and never
// changed afterwards. Names are compared exactly (case-sensitive).
class EventTable {
public:
    // The flags of the name; null for a name outside the table, which counts
    // as not native wherever the dispatcher asks.
    static const EventFlags* find(std::string_view name);
};
