/*
 * Keeps event lines in the order their dispatches started. reserve appends an empty place,
 * complete fills one, and flush writes the filled places at the front, so an unfilled place holds
 * back every later line. close only marks closing, and the channel is released once no place is
 * pending.
 */
#include "engine/framework/EventLog.h"

#include "platform/browser/IHTMLWindow2.h"
#include "platform/browser/IPageDiagnostics.h"

namespace {

const BStr kChannel{"events"};

}  // namespace

void EventLog::open(IHTMLWindow2* window)
{
    // While diagnostics_ is null, reserve returns no slot.
    diagnostics_ = ComPtr<IHTMLWindow2>(window).query<IPageDiagnostics>();
}

void EventLog::close()
{
    closing_ = true;
    if (pending_.empty()) diagnostics_.reset();
}

EventLog::Slot EventLog::reserve()
{
    if (!diagnostics_ || closing_) return std::nullopt;
    VARIANT_BOOL recording = VARIANT_FALSE;
    if (FAILED(diagnostics_->IsRecording(kChannel, &recording)) || !recording) return std::nullopt;
    pending_.emplace_back();
    // Slot numbers keep rising across flushes. With firstPending_ 3 and one place already pending,
    // the new slot is 4.
    return firstPending_ + pending_.size() - 1;
}

void EventLog::complete(const Slot& slot, std::string line)
{
    // A slot that is empty, already written or never reserved is ignored.
    if (!slot || *slot < firstPending_ || *slot - firstPending_ >= pending_.size()) return;
    pending_[*slot - firstPending_] = std::move(line);
    flush();
}

void EventLog::flush()
{
    // Writing stops at the first unfilled place, even if later places are filled.
    while (!pending_.empty() && pending_.front()) {
        std::string line = std::move(*pending_.front());
        pending_.pop_front();
        ++firstPending_;
        if (diagnostics_) diagnostics_->WriteLine(kChannel, BStr(std::move(line)));
    }
    if (closing_ && pending_.empty()) diagnostics_.reset();
}
