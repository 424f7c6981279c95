#pragma once
#include <functional>
#include <string_view>

// Diagnostics for developers (a stylesheet that failed, a resource that did
// not load). There is no log file: lines go to standard error when the
// environment variable VQFORMS_DEBUG is set, or to a sink a test installs.
namespace debug_output {

void Write(std::string_view text);

using Sink = std::function<void(std::string_view)>;
// Replaces the sink; an empty sink restores the default. Returns the old one.
Sink SetSink(Sink sink);

}  // namespace debug_output
