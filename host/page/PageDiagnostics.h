#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/browser/IPageDiagnostics.h"
#include "platform/com/ComPtr.h"

// What a run of the browser reports about a page on the channels it was
// asked for (vqforms run --dump CHANNEL): the lines components wrote, in
// order, and the snapshots of the sources they registered, taken when the
// report is made. Lines on other channels are dropped as they come.
class PageDiagnostics {
public:
    void record(std::set<std::string> channels) { recorded_ = std::move(channels); }
    bool isRecording(const std::string& channel) const { return recorded_.count(channel) != 0; }

    // False when nobody reads the channel.
    bool writeLine(const std::string& channel, std::string line);
    std::int32_t addSource(const std::string& channel, ComPtr<IDiagnosticSource> source);
    void removeSource(std::int32_t cookie);

    // The lines written on the channel so far, in order.
    const std::vector<std::string>& lines(const std::string& channel) const;
    // The channel's lines, then each source's snapshot for `argument`.
    std::string report(const std::string& channel, const std::string& argument) const;

private:
    struct Source {
        std::string channel;
        ComPtr<IDiagnosticSource> source;
    };

    std::set<std::string> recorded_;
    std::map<std::string, std::vector<std::string>> lines_;
    std::map<std::int32_t, Source> sources_;
    std::int32_t lastCookie_ = 0;
};
