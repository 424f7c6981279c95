#pragma once
#include <string>
#include <string_view>

#include "platform/com/Guid.h"
#include "platform/com/IDispatch.h"

// The events the page raises, with the member ids under which connection
// point sinks receive them. Names are compared without "on" and without
// regard to case.
namespace html_event_names {

// Outgoing interfaces: the default event source of elements and of the window.
inline constexpr IID elementEvents{
    0x3b1a0150, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50}};
inline constexpr IID windowEvents{
    0x3b1a0151, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x51}};

inline constexpr DISPID onunload = 1008;
inline constexpr DISPID onfocusin = 1048;

// The sink member id of an event; DISPID_UNKNOWN for names outside the table.
DISPID DispidOf(std::string_view type);
// "click" for "onclick" (any case), lower case; the name unchanged when it
// does not start with "on".
std::string TypeOfHandlerName(std::string_view handlerName);

}  // namespace html_event_names
