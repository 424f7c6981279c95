/*
 * Splits URL text into scheme, authority, path, query and fragment, and resolves references
 * against a base. Parsing cleans the text, takes off the scheme and turns backslashes into slashes
 * for http, https and file, then removes the components from the front one after another. Resolve
 * handles a reference with a foreign scheme and a base without hierarchy itself; in every other
 * case resolvedAgainst merges the paths and RemoveDotSegments normalises them.
 */
#include "platform/net/Url.h"

#include <algorithm>
#include <cctype>

#include "platform/text/AsciiCase.h"
#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;

bool IsSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The scheme's length when the text starts with "scheme:", else 0.
std::size_t SchemeLength(std::string_view text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return 0;
    std::size_t length = 1;
    while (length < text.size() && IsSchemeCharacter(text[length])) ++length;
    // A scheme counts only when a colon ends it. "c:" gives length 1, while "a b:" gives 0 because
    // the space stops the scan.
    return length < text.size() && text[length] == ':' ? length : 0;
}

// Browsers forgive white space around a URL and line breaks or tabs inside it.
std::string Cleaned(std::string_view text)
{
    text = Trim(text, IsHtmlWhitespace);
    std::string cleaned;
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
    return cleaned;
}

// Takes the text up to the first of `stops` off the front of `rest`.
std::string_view TakeUntil(std::string_view& rest, std::string_view stops)
{
    // find_first_of returns npos when no stop character is present, and min clamps that so the
    // whole rest is taken.
    std::size_t end = std::min(rest.find_first_of(stops), rest.size());
    std::string_view taken = rest.substr(0, end);
    rest.remove_prefix(end);
    return taken;
}

// The leading segment of `input` (with its slash when it has one), for
// step E of RFC 3986 section 5.2.4.
std::string_view FirstSegment(std::string_view input)
{
    // A leading slash stays with its segment, so "/a/b" gives "/a" and "a/b" gives "a".
    std::size_t next = input.find('/', input.starts_with('/') ? 1 : 0);
    return input.substr(0, std::min(next, input.size()));
}

void DropLastSegment(std::string& output)
{
    std::size_t slash = output.rfind('/');
    // When there is no slash, the whole output is erased.
    output.erase(slash == std::string::npos ? 0 : slash);
}

bool MustEncodeInPath(unsigned char c)
{
    return c <= ' ' || c == '%' || c == '#' || c == '?' || c == 0x7f;
}

}  // namespace

Url Url::Parse(std::string_view text)
{
    return ParseIn(text, "");
}

Url Url::ParseIn(std::string_view text, std::string_view contextScheme)
{
    std::string cleaned = Cleaned(text);
    Url url;
    std::size_t schemeLength = SchemeLength(cleaned);
    url.scheme_ = AsciiCase::lower(std::string_view(cleaned).substr(0, schemeLength));
    // For a relative reference the backslash rule follows the base's scheme, so "..\x" on an http
    // page becomes "../x".
    if (BackslashIsSlash(url.isAbsolute() ? url.scheme_ : contextScheme))
        std::replace(cleaned.begin(), cleaned.end(), '\\', '/');
    std::string_view rest(cleaned);
    rest.remove_prefix(schemeLength == 0 ? 0 : schemeLength + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        url.authority_ = std::string(TakeUntil(rest, "/?#"));
    }
    url.path_ = TakeUntil(rest, "?#");
    if (rest.starts_with('?')) {
        rest.remove_prefix(1);
        url.query_ = std::string(TakeUntil(rest, "#"));
    }
    if (rest.starts_with('#')) url.fragment_ = std::string(rest.substr(1));
    if (url.scheme_ == "file" && !url.authority_ && url.path_.starts_with('/')) url.authority_ = "";
    return url;
}

std::optional<std::string> Url::Resolve(std::string_view base, std::string_view reference)
{
    Url baseUrl = Parse(base);
    Url referenceUrl = ParseIn(reference, baseUrl.scheme_);
    if (referenceUrl.isAbsolute() && referenceUrl.scheme_ != baseUrl.scheme_) {
        referenceUrl.path_ = RemoveDotSegments(referenceUrl.path_);
        return referenceUrl.toString();
    }
    if (!baseUrl.isAbsolute()) return std::nullopt;
    bool hierarchical = baseUrl.authority_ || baseUrl.path_.starts_with('/');
    bool fragmentOnly = !referenceUrl.authority_ && referenceUrl.path_.empty() && !referenceUrl.query_;
    // On "about:blank", "#top" resolves but "x" gives nullopt.
    if (!hierarchical && !fragmentOnly && !referenceUrl.isAbsolute()) return std::nullopt;
    return referenceUrl.resolvedAgainst(baseUrl).toString();
}

// RFC 3986 section 5.2.2, with a reference of the base's own scheme read
// as relative (the non-strict form browsers follow).
Url Url::resolvedAgainst(const Url& base) const
{
    Url target;
    target.scheme_ = base.scheme_;
    target.fragment_ = fragment_;
    if (authority_) {
        target.authority_ = authority_;
        target.path_ = RemoveDotSegments(path_);
        target.query_ = query_;
        return target;
    }
    target.authority_ = base.authority_;
    if (path_.empty()) {
        target.path_ = base.path_;
        target.query_ = query_ ? query_ : base.query_;
        return target;
    }
    target.path_ = RemoveDotSegments(path_.starts_with('/') ? path_ : mergedWith(base));
    target.query_ = query_;
    return target;
}

std::string Url::mergedWith(const Url& base) const
{
    if (base.authority_ && base.path_.empty()) return "/" + path_;
    std::size_t slash = base.path_.rfind('/');
    if (slash == std::string::npos) return path_;
    return base.path_.substr(0, slash + 1) + path_;
}

// RFC 3986 section 5.2.4.
std::string Url::RemoveDotSegments(std::string_view path)
{
    std::string input(path);
    std::string output;
    std::string_view rest(input);
    while (!rest.empty()) {
        // Trace for "a/./b/../c": "a" is copied, "/./" shrinks so that "/b" is copied next, then
        // "/../c" removes "/b" from the output, giving "a/c".
        if (rest.starts_with("../")) {
            rest.remove_prefix(3);
        } else if (rest.starts_with("./")) {
            rest.remove_prefix(2);
        } else if (rest.starts_with("/./")) {
            rest.remove_prefix(2);
        } else if (rest == "/.") {
            rest = "/";
        } else if (rest.starts_with("/../")) {
            rest.remove_prefix(3);
            DropLastSegment(output);
        } else if (rest == "/..") {
            rest = "/";
            DropLastSegment(output);
        } else if (rest == "." || rest == "..") {
            rest = {};
        } else {
            std::string_view segment = FirstSegment(rest);
            output += segment;
            rest.remove_prefix(segment.size());
        }
    }
    return output;
}

bool Url::BackslashIsSlash(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "file";
}

std::string Url::FromLocalPath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char c : path) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (MustEncodeInPath(byte)) {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xf];
        } else {
            url += c;
        }
    }
    return url;
}

std::string Url::toString() const
{
    std::string text;
    // The scheme and its colon are written only for an absolute URL, and "//" only when an
    // authority exists, even an empty one.
    if (isAbsolute()) text = scheme_ + ":";
    if (authority_) text += "//" + *authority_;
    text += path_;
    if (query_) text += "?" + *query_;
    if (fragment_) text += "#" + *fragment_;
    return text;
}
