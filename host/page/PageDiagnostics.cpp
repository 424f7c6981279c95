/*
 * Keeps, per recorded channel, a bounded deque of lines and a count of those dropped from its
 * front, plus cookie-keyed snapshot sources that report appends. A line's number is its deque
 * index plus the dropped count.
 */
#include "host/page/PageDiagnostics.h"

bool PageDiagnostics::writeLine(const std::string& channel, std::string line)
{
    if (!isRecording(channel)) return false;
    Lines& lines = lines_[channel];
    lines.kept.push_back(std::move(line));
    if (lines.kept.size() > kKeptLines) {
        lines.kept.pop_front();
        ++lines.dropped;
    }
    return true;
}

std::size_t PageDiagnostics::written(const std::string& channel) const
{
    const auto found = lines_.find(channel);
    return found == lines_.end() ? 0 : found->second.dropped + found->second.kept.size();
}

std::vector<std::string> PageDiagnostics::linesFrom(const std::string& channel, std::size_t from) const
{
    const auto found = lines_.find(channel);
    if (found == lines_.end()) return {};
    const Lines& lines = found->second;
    // With dropped 10, from 12 maps to kept[2]; a from below dropped starts at kept[0].
    const std::size_t first = from > lines.dropped ? from - lines.dropped : 0;
    if (first >= lines.kept.size()) return {};
    return {lines.kept.begin() + static_cast<std::ptrdiff_t>(first), lines.kept.end()};
}

std::int32_t PageDiagnostics::addSource(const std::string& channel, ComPtr<IDiagnosticSource> source)
{
    // Cookies start at 1 and grow by one per source.
    const std::int32_t cookie = ++lastCookie_;
    sources_[cookie] = {channel, std::move(source)};
    return cookie;
}

void PageDiagnostics::removeSource(std::int32_t cookie)
{
    sources_.erase(cookie);
}

std::string PageDiagnostics::report(const std::string& channel, const std::string& argument) const
{
    std::string text;
    if (auto lines = lines_.find(channel); lines != lines_.end()) {
        if (lines->second.dropped)
            text += "(" + std::to_string(lines->second.dropped) + " earlier lines not kept)\n";
        for (const std::string& line : lines->second.kept) text += line + "\n";
    }
    // Sources come in cookie order; one that fails or returns empty text adds nothing.
    for (const auto& [cookie, source] : sources_) {
        if (source.channel != channel) continue;
        BStr snapshot;
        if (FAILED(source.source->Snapshot(BStr(channel), BStr(argument), &snapshot)) || snapshot.isEmpty())
            continue;
        text += snapshot.str();
        // Ends each snapshot with a newline so the next starts on its own line.
        if (text.back() != '\n') text += "\n";
    }
    return text;
}
