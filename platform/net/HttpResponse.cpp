/*
 * Turns a response body into UTF-8 text. A byte order mark is checked first and the Content-Type
 * charset second; any other charset passes through unchanged.
 */
#include "platform/net/HttpResponse.h"

#include "platform/net/MimeTypes.h"

namespace {

bool IsLatin1(const std::string& charset)
{
    return charset == "iso-8859-1" || charset == "latin1" || charset == "iso_8859-1";
}

std::string Latin1ToUtf8(std::string_view bytes)
{
    std::string text;
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // Each byte of 0x80 or above becomes two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

}  // namespace

std::string HttpResponse::text() const
{
    std::string_view bytes(body);
    // A UTF-8 mark wins over any charset that the header names.
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    std::string charset = mime_types::ParseContentType(headers.find("Content-Type").value_or("")).charset;
    if (IsLatin1(charset)) return Latin1ToUtf8(bytes);
    return body;
}
