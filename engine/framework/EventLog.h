#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "platform/browser/IPageDiagnostics.h"
#include "platform/com/ComPtr.h"

struct IHTMLWindow2;

// The line each dispatch of a window's event system writes to the page's
// report channel "events" (vqforms run --dump events). A dispatch reserves
// the place of its line when it starts and fills it when it ends, so nested
// dispatches appear in the order they started although the outer one ends
// last. Nothing is built when nobody reads the channel.
class EventLog {
public:
    // A line's place; none when the channel is not recorded.
    using Slot = std::optional<std::size_t>;

    // Takes the window's report channels, when it offers them.
    void open(IHTMLWindow2* window);
    // The window is gone: the channel is let go once the lines still being
    // written are out.
    void close();

    Slot reserve();
    // Fills the place and writes every line whose turn has come.
    void complete(const Slot& slot, std::string line);

private:
    void flush();

    ComPtr<IPageDiagnostics> diagnostics_;
    std::deque<std::optional<std::string>> pending_;  // lines in the order their dispatches started
    std::size_t firstPending_ = 0;                    // the slot of pending_.front()
    bool closing_ = false;
};
