#pragma once
#include <string_view>

// The user's switches of the page filter, machine-wide values under
// HKEY_LOCAL_MACHINE\Software\Tarvik\DAzere Vuvezi. They are read afresh
// each time they are asked for, so a change takes effect with the next
// download.
namespace filter_settings {

inline constexpr std::string_view kSettingsKey = "Software\\Tarvik\\DAzere Vuvezi";
inline constexpr std::string_view kRewriteHTML = "RewriteHTML";
inline constexpr std::string_view kRewriteCSS = "RewriteCSS";

// True when the value is a non-zero DWORD. A missing key or value, or one
// of another type, reads as off: the document passes as it came.
bool IsOn(std::string_view valueName);

}  // namespace filter_settings
