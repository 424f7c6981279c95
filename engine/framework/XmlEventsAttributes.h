#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/browser/IHTMLElement.h"

// The attributes of XML Events on an element of the page: an element
// observes an event through "event", "observer", "phase", "target",
// "propagate", "defaultAction" and "handler" in the XML Events namespace,
// under whatever prefix the page declares for it.
namespace xml_events {

inline constexpr std::string_view kNamespace = "http://www.w3.org/2001/xml-events";

// The value of the attribute whose name is a prefix, a colon and the local
// name, where the prefix is declared with exactly namespaceUri at the
// element (the nearest declaration of the prefix counts). Attributes are
// looked at from the last to the first and only those the page specified:
// the last one that qualifies wins. An attribute without a prefix is never
// found.
std::optional<std::string> GetXmlEventsAttribute(IHTMLElement* element, std::string_view localName,
                                                 std::string_view namespaceUri = kNamespace);

}  // namespace xml_events
