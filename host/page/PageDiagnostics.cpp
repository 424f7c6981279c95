#include "host/page/PageDiagnostics.h"

bool PageDiagnostics::writeLine(const std::string& channel, std::string line)
{
    if (!isRecording(channel)) return false;
    lines_[channel].push_back(std::move(line));
    return true;
}

const std::vector<std::string>& PageDiagnostics::lines(const std::string& channel) const
{
    static const std::vector<std::string> none;
    const auto found = lines_.find(channel);
    return found == lines_.end() ? none : found->second;
}

std::int32_t PageDiagnostics::addSource(const std::string& channel, ComPtr<IDiagnosticSource> source)
{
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
    if (auto lines = lines_.find(channel); lines != lines_.end())
        for (const std::string& line : lines->second) text += line + "\n";
    for (const auto& [cookie, source] : sources_) {
        if (source.channel != channel) continue;
        BStr snapshot;
        if (FAILED(source.source->Snapshot(BStr(channel), BStr(argument), &snapshot)) || snapshot.isEmpty())
            continue;
        text += snapshot.str();
        if (text.back() != '\n') text += "\n";
    }
    return text;
}
