/*
 * Works out content types in three ways. ParseContentType splits a header into a lower-case type
 * and charset. FromExtension looks a path's last extension up in a fixed table. FindMimeFromData
 * checks the leading bytes for an XML declaration, reading them as UTF-8 or UTF-16 according to
 * any byte order mark.
 */
#include "platform/net/MimeTypes.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;
using namespace std::string_view_literals;

std::string_view Unquoted(std::string_view value)
{
    // A value loses its quotes only when it is quoted at both ends; a lone quote stays.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// The value of a "charset=value" parameter; "" for any other parameter.
std::string CharsetOf(std::string_view parameter)
{
    std::size_t equals = parameter.find('=');
    // The parameter name is trimmed and compared without regard to case, so " CharSet =x" gives
    // "x".
    if (equals == std::string_view::npos ||
        AsciiCase::lower(Trim(parameter.substr(0, equals), IsHttpWhitespace)) != "charset")
        return {};
    return AsciiCase::lower(Unquoted(Trim(parameter.substr(equals + 1), IsHttpWhitespace)));
}

struct ExtensionType {
    std::string_view extension;
    std::string_view type;
};

// Each entry is compared exactly with the lower-cased extension, dot included.
constexpr ExtensionType kExtensionTypes[] = {
    {".html", "text/html"},
    {".htm", "text/html"},
    {".xhtml", "application/xhtml+xml"},
    {".xml", "text/xml"},
    {".xsl", "text/xml"},
    {".xsd", "text/xml"},
    {".css", "text/css"},
    {".js", "application/javascript"},
    {".png", "image/png"},
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".txt", "text/plain"},
};

// How the first characters of a document are laid out: after a byte
// order mark, in units of one byte (UTF-8) or two (UTF-16).
struct TextEncoding {
    std::size_t byteOrderMarkSize;
    std::size_t unitSize;
    std::size_t lowByte;  // where an ASCII character sits inside its unit
};

TextEncoding EncodingOf(std::string_view bytes)
{
    // Little-endian UTF-16 puts the ASCII byte first (lowByte 0) and big-endian puts it second
    // (lowByte 1). Text without a mark is read one byte at a time.
    if (bytes.starts_with("\xEF\xBB\xBF"sv)) return {3, 1, 0};
    if (bytes.starts_with("\xFF\xFE"sv)) return {2, 2, 0};
    if (bytes.starts_with("\xFE\xFF"sv)) return {2, 2, 1};
    return {0, 1, 0};
}

// The first `count` characters of the text when each is plain ASCII,
// fewer when one is not or the text is shorter.
std::string LeadingAscii(std::string_view bytes, std::size_t count)
{
    TextEncoding encoding = EncodingOf(bytes);
    std::string text;
    for (std::size_t at = encoding.byteOrderMarkSize;
         text.size() < count && at + encoding.unitSize <= bytes.size(); at += encoding.unitSize) {
        char character = bytes[at + encoding.lowByte];
        // In UTF-16 the other byte of the unit must be zero: bytes[at] when lowByte is 1, and
        // bytes[at + 1] when lowByte is 0.
        bool highByteZero = encoding.unitSize == 1 || bytes[at + 1 - encoding.lowByte] == 0;
        if (!highByteZero || static_cast<unsigned char>(character) >= 0x80) break;
        text += character;
    }
    return text;
}

}  // namespace

mime_types::MediaType mime_types::ParseContentType(std::string_view header)
{
    MediaType media;
    std::size_t semicolon = header.find(';');
    media.type = AsciiCase::lower(Trim(header.substr(0, semicolon), IsHttpWhitespace));
    // Every parameter is scanned, and a later charset overrides an earlier one: "text/html; a=b;
    // charset=x" gives charset "x".
    while (semicolon != std::string_view::npos) {
        header.remove_prefix(semicolon + 1);
        semicolon = header.find(';');
        std::string charset = CharsetOf(header.substr(0, semicolon));
        if (!charset.empty()) media.charset = charset;
    }
    return media;
}

std::string mime_types::FromExtension(std::string_view pathOrUrl)
{
    std::string_view path = pathOrUrl.substr(0, pathOrUrl.find_first_of("?#"));
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory name, so "/a.b/c" gives "".
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return {};
    std::string extension = AsciiCase::lower(path.substr(dot));
    for (const ExtensionType& known : kExtensionTypes)
        if (known.extension == extension) return std::string(known.type);
    return {};
}

std::string mime_types::FindMimeFromData(std::string_view bytes, std::string_view proposedType)
{
    std::string start = LeadingAscii(bytes, 6);
    // Six characters are needed so that the one after "<?xml" can be checked for white space; this
    // rejects "<?xml-stylesheet".
    if (start.size() == 6 && start.starts_with("<?xml") && IsXmlWhitespace(start[5])) return "text/xml";
    return std::string(proposedType);
}
