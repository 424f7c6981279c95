/*
 * Table tests for the MIME helpers: parsing a Content-Type header into a type and charset, mapping
 * a path's extension to a type, and sniffing an XML declaration from a body's first bytes. Each
 * loop streams its input into the failure message so a failing row can be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/net/MimeTypes.h"

using namespace std::string_literals;

TEST(MimeContentType, TakesTheTypeAndCharsetFromTheHeader)
{
    struct Case {
        const char* header;
        const char* type;
        const char* charset;
    };
    // Type and charset come out lower-cased, quotes around the charset are dropped, later
    // parameters and spaces around the type are ignored, and no charset gives an empty one.
    const Case cases[] = {
        {"text/html", "text/html", ""},
        {"Text/HTML; charset=\"UTF-8\"", "text/html", "utf-8"},
        {"text/xml;charset=iso-8859-1;q=1", "text/xml", "iso-8859-1"},
        {"  application/xhtml+xml  ; foo=bar", "application/xhtml+xml", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        mime_types::MediaType media = mime_types::ParseContentType(c.header);
        EXPECT_EQ(media.type, c.type) << c.header;
        EXPECT_EQ(media.charset, c.charset) << c.header;
    }
}

TEST(MimeContentType, FollowsTheFileExtension)
{
    struct Case {
        const char* path;
        const char* type;
    };
    // The extension is matched without regard to case and taken from the path alone, so a query or
    // fragment is ignored. A dot in a directory name, no extension or an unlisted one gives "".
    const Case cases[] = {
        {"/a/page.html", "text/html"},
        {"/a/page.htm", "text/html"},
        {"/a/PAGE.HTML", "text/html"},
        {"/a/form.xhtml", "application/xhtml+xml"},
        {"/a/data.xml", "text/xml"},
        {"/a/site.css", "text/css"},
        {"/a/app.js", "application/javascript"},
        {"/a/logo.png", "image/png"},
        {"/a/anim.gif", "image/gif"},
        {"/a/photo.jpg", "image/jpeg"},
        {"/a/notes.txt", "text/plain"},
        {"http://h/page.html?x=1.txt#f.css", "text/html"},
        {"/dir.d/file", ""},
        {"/a/file", ""},
        {"/a/archive.zip", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(mime_types::FromExtension(c.path), c.type) << c.path;
}

TEST(MimeSniffing, AnXmlDeclarationAtTheStartMakesTextXml)
{
    struct Case {
        std::string bytes;
        const char* proposed;
        const char* expected;
    };
    // The s suffix makes std::string literals that keep their embedded zero bytes. The second to
    // fourth rows put prefix bytes before the declaration and still sniff as XML. A leading space,
    // an xml-stylesheet instruction or a truncated "<?xm" leaves the proposed type.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><a/>", "text/plain", "text/xml"},
        {"\xEF\xBB\xBF<?xml version='1.0'?><a/>", "text/html", "text/xml"},
        {"\xFF\xFE<\0?\0x\0m\0l\0 \0v\0"s, "text/html", "text/xml"},
        {"\xFE\xFF\0<\0?\0x\0m\0l\0 \0v"s, "application/octet-stream", "text/xml"},
        {"<?xml\tversion='1.0'?><a/>", "text/css", "text/xml"},
        {"<?xml-stylesheet href='a'?><a/>", "text/html", "text/html"},
        {" <?xml version='1.0'?><a/>", "text/html", "text/html"},
        {"<html></html>", "text/html", "text/html"},
        {"<?xm", "text/plain", "text/plain"},
        {"", "application/octet-stream", "application/octet-stream"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mime_types::FindMimeFromData(c.bytes, c.proposed), c.expected) << c.bytes;
}
