/*
 * Converts a page's bytes to searchable text and back. Decode copies single-byte pages unchanged;
 * for UTF-16 it picks the byte order, drops the mark and converts the units to UTF-8. encode
 * reverses this with AppendAsUtf16, always writing little-endian after an FF FE mark and then the
 * odd last byte Decode set aside, so a big-endian or mark-less page returns little-endian with a
 * mark.
 */
#include "pagefilter/filters/PageText.h"

#include <algorithm>
#include <cstdint>

namespace {

// The mostly-ASCII test reads only the first 512 units (1024 bytes).
constexpr std::size_t kSampledUnits = 512;

enum class ByteOrder { Little, Big };

std::uint16_t UnitAt(std::string_view bytes, std::size_t index, ByteOrder order)
{
    const auto low = static_cast<std::uint8_t>(bytes[2 * index + (order == ByteOrder::Little ? 0 : 1)]);
    const auto high = static_cast<std::uint8_t>(bytes[2 * index + (order == ByteOrder::Little ? 1 : 0)]);
    return static_cast<std::uint16_t>(low | high << 8);
}

// Code points up to U+FFFF (lone surrogates included) in three bytes at
// most, the others in four.
void AppendCodePoint(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUnit(std::string& out, std::uint16_t unit)
{
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// The text this class made from UTF-16 is well-formed in its own terms, so
// each lead byte says how long its sequence is.
void AppendAsUtf16(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The lead byte keeps its low payload bits (0x1F, 0x0F or 0x07 for two, three or four
        // bytes) and each continuation byte adds six more.
        std::uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            c = c << 6 | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
        i += length;
        if (c < 0x10000) {
            AppendUnit(out, static_cast<std::uint16_t>(c));
        } else {
            // Above U+FFFF the code point is split into a surrogate pair: for U+1F600, 0xF600
            // gives high 0xD83D and low 0xDE00.
            c -= 0x10000;
            AppendUnit(out, static_cast<std::uint16_t>(0xD800 | c >> 10));
            AppendUnit(out, static_cast<std::uint16_t>(0xDC00 | (c & 0x3FF)));
        }
    }
}

std::string DecodeUtf16(std::string_view bytes, ByteOrder order)
{
    std::string text;
    text.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = UnitAt(bytes, i, order);
        // A high surrogate joins only a low one right after it; any unpaired surrogate is written
        // alone in three bytes, which AppendAsUtf16 turns back into the same unit.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            std::uint32_t next = UnitAt(bytes, i + 1, order);
            if (next >= 0xDC00 && next < 0xE000) {
                AppendCodePoint(text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendCodePoint(text, unit);
    }
    return text;
}

bool HasBom(std::string_view bytes, ByteOrder order)
{
    return bytes.size() >= 2 && bytes[0] == (order == ByteOrder::Little ? '\xFF' : '\xFE') &&
           bytes[1] == (order == ByteOrder::Little ? '\xFE' : '\xFF');
}

// Mostly-ASCII UTF-16 text: most sampled units have a zero high byte and a
// non-zero low byte.
bool LooksLikeAsciiUtf16(std::string_view bytes, ByteOrder order)
{
    const std::size_t units = std::min(bytes.size() / 2, kSampledUnits);
    if (units == 0) return false;
    std::size_t ascii = 0;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint16_t unit = UnitAt(bytes, i, order);
        if (unit != 0 && unit < 0x80) ++ascii;
    }
    // At least nine in ten: with 512 sampled units, 461 must qualify (4610 >= 4608) while 460
    // falls short.
    return ascii * 10 >= units * 9;
}

std::string_view WithoutBom(std::string_view bytes, ByteOrder order)
{
    return HasBom(bytes, order) ? bytes.substr(2) : bytes;
}

}  // namespace

bool PageText::LooksLikeUtf16(std::string_view bytes)
{
    return HasBom(bytes, ByteOrder::Little) || HasBom(bytes, ByteOrder::Big) ||
           LooksLikeAsciiUtf16(bytes, ByteOrder::Little) || LooksLikeAsciiUtf16(bytes, ByteOrder::Big);
}

PageText PageText::Decode(std::string_view bytes)
{
    PageText page;
    if (!LooksLikeUtf16(bytes)) {
        page.text_ = std::string(bytes);
        return page;
    }
    // Big-endian is chosen by its own mark, or when there is no little-endian mark and the
    // little-endian reading fails the mostly-ASCII test.
    const ByteOrder order = HasBom(bytes, ByteOrder::Big) || (!HasBom(bytes, ByteOrder::Little) &&
                                                              !LooksLikeAsciiUtf16(bytes, ByteOrder::Little))
                                ? ByteOrder::Big
                                : ByteOrder::Little;
    std::string_view units = WithoutBom(bytes, order);
    page.utf16_ = true;
    page.text_ = DecodeUtf16(units, order);
    // The odd count is taken after the mark is removed: seven bytes with a mark leave five, so two
    // units are decoded and the last byte is kept.
    if (units.size() % 2) page.oddByte_ = units.substr(units.size() - 1);
    return page;
}

std::string PageText::encode() const
{
    if (!utf16_) return text_;
    std::string bytes = "\xFF\xFE";
    // Each UTF-8 byte yields at most two bytes here, plus two for the mark and one odd byte.
    bytes.reserve(2 * text_.size() + 3);
    AppendAsUtf16(bytes, text_);
    return bytes + oddByte_;
}
