/*
 * Sends developer diagnostics to the calling thread's sink when one is installed, and otherwise to
 * standard error when VQFORMS_DEBUG is set.
 */
#include "platform/os/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace debug_output {

namespace {

void WriteToStandardError(std::string_view text)
{
    // The variable is read only once, at the first write to standard error.
    static const bool enabled = std::getenv("VQFORMS_DEBUG") != nullptr;
    if (enabled) std::fwrite(text.data(), 1, text.size(), stderr);
}

// Each thread has its own sink, so a test's sink captures only that thread's output.
thread_local Sink currentSink;

}  // namespace

void Write(std::string_view text)
{
    if (currentSink) {
        currentSink(text);
        return;
    }
    WriteToStandardError(text);
}

Sink SetSink(Sink sink)
{
    Sink previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

}  // namespace debug_output
