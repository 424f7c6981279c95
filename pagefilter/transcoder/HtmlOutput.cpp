#include "pagefilter/transcoder/HtmlOutput.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

// The three bytes one kind of text writes as references, and the reference
// of each byte. Runs of plain bytes are found eight bytes at a time.
struct HtmlOutput::Escapes {
    std::array<unsigned char, 3> escaped{};
    std::array<std::string_view, 256> references{};

    constexpr Escapes(std::array<std::pair<char, std::string_view>, 3> table)
    {
        for (std::size_t i = 0; i < table.size(); ++i) {
            escaped[i] = static_cast<unsigned char>(table[i].first);
            references[escaped[i]] = table[i].second;
        }
    }

    // The length of the run of plain bytes from `at`.
    std::size_t plainRun(std::string_view text, std::size_t at) const
    {
        std::size_t end = at;
        while (end + sizeof(std::uint64_t) <= text.size() && !anyEscaped(WordAt(text, end)))
            end += sizeof(std::uint64_t);
        while (end < text.size() && references[static_cast<unsigned char>(text[end])].empty()) ++end;
        return end - at;
    }

private:
    static constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    static constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

    static std::uint64_t WordAt(std::string_view text, std::size_t at)
    {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        return word;
    }
    // Whether a byte of the word is `byte`: that byte of the difference is
    // zero, which the subtraction turns into a high bit.
    static bool HasByte(std::uint64_t word, unsigned char byte)
    {
        const std::uint64_t difference = word ^ (kOnes * byte);
        return ((difference - kOnes) & ~difference & kHighBits) != 0;
    }
    bool anyEscaped(std::uint64_t word) const
    {
        return HasByte(word, escaped[0]) || HasByte(word, escaped[1]) || HasByte(word, escaped[2]);
    }
};

constinit const HtmlOutput::Escapes HtmlOutput::kTextEscapes{
    {{{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}}}};
constinit const HtmlOutput::Escapes HtmlOutput::kAttributeEscapes{
    {{{'&', "&amp;"}, {'<', "&lt;"}, {'"', "&quot;"}}}};

void HtmlOutput::begin(std::size_t expectedSize)
{
    buffer_.clear();
    buffer_.resize(expectedSize);
    used_ = 0;
}

std::string HtmlOutput::take()
{
    buffer_.resize(used_);
    used_ = 0;
    return std::exchange(buffer_, {});
}

void HtmlOutput::writeText(std::string_view text)
{
    writeEscaped(text, kTextEscapes);
}

void HtmlOutput::writeAttributeValue(std::string_view value)
{
    writeEscaped(value, kAttributeEscapes);
}

void HtmlOutput::writeEscaped(std::string_view text, const Escapes& escapes)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t run = escapes.plainRun(text, at);
        write(text.substr(at, run));
        at += run;
        if (at < text.size()) write(escapes.references[static_cast<unsigned char>(text[at++])]);
    }
}

void HtmlOutput::writeRawText(std::string_view text)
{
    if (text.starts_with('/') && endsWith('<')) write('\\');
    std::size_t copied = 0;
    for (std::size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 2)) {
        write(text.substr(copied, at + 1 - copied));
        write('\\');
        copied = at + 1;
    }
    write(text.substr(copied));
}

void HtmlOutput::insert(std::size_t position, std::string_view text)
{
    room(text.size());
    std::memmove(buffer_.data() + position + text.size(), buffer_.data() + position,
                 used_ - text.size() - position);
    std::memcpy(buffer_.data() + position, text.data(), text.size());
}

// At least doubles the room, so that a page larger than expected costs few
// copies.
void HtmlOutput::grow(std::size_t size)
{
    buffer_.resize(std::max(buffer_.size() * 2, used_ + size));
}
