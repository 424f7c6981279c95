#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/browser/IPageDiagnostics.h"
#include "platform/com/ComPtr.h"

// What a run of the browser reports about a page on the channels it was
// asked for (vqforms run --dump CHANNEL): the lines components wrote, in
// order, and the snapshots of the sources they registered, taken when the
// report is made. Lines on other channels are dropped as they come. A page
// that lives long (a form served for hours) writes without end, so each
// channel keeps only its latest `kKeptLines` lines; line numbers count every
// line written, kept or not.
class PageDiagnostics {
public:
    void record(std::set<std::string> channels) { recorded_ = std::move(channels); }
    bool isRecording(const std::string& channel) const { return recorded_.count(channel) != 0; }

    // False when nobody reads the channel.
    bool writeLine(const std::string& channel, std::string line);
    std::int32_t addSource(const std::string& channel, ComPtr<IDiagnosticSource> source);
    void removeSource(std::int32_t cookie);

    static constexpr std::size_t kKeptLines = 50000;

    // How many lines were written on the channel so far.
    std::size_t written(const std::string& channel) const;
    // The kept lines of the channel from line number `from` on, in order.
    std::vector<std::string> linesFrom(const std::string& channel, std::size_t from = 0) const;
    // The channel's lines, then each source's snapshot for `argument`.
    std::string report(const std::string& channel, const std::string& argument) const;

private:
    struct Source {
        std::string channel;
        ComPtr<IDiagnosticSource> source;
    };

    std::set<std::string> recorded_;
    struct Lines {
        std::deque<std::string> kept;
        std::size_t dropped = 0;
    };

    std::map<std::string, Lines> lines_;
    std::map<std::int32_t, Source> sources_;
    std::int32_t lastCookie_ = 0;
};
