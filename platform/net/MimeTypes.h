#pragma once
#include <string>
#include <string_view>

// Content types: what a Content-Type header says, what a file name
// suggests, and what the bytes themselves show.
namespace mime_types {

inline constexpr std::string_view kUnknownType = "application/octet-stream";

struct MediaType {
    std::string type;     // "text/html", lower case; "" when the header has none
    std::string charset;  // the charset parameter, lower case; "" when none
};

// "Text/HTML; charset=\"UTF-8\"" gives {"text/html", "utf-8"}.
MediaType ParseContentType(std::string_view header);

// The type a file name suggests, by its extension (case ignored); "" when
// the extension is not a known one. A URL's query and fragment are ignored.
std::string FromExtension(std::string_view pathOrUrl);

// The type the data shows, given the type proposed for it: an XML
// declaration at the start (after a byte order mark, in UTF-8 or UTF-16)
// gives "text/xml"; anything else keeps the proposed type.
std::string FindMimeFromData(std::string_view bytes, std::string_view proposedType);

}  // namespace mime_types
