#pragma once
#include <optional>
#include <string>
#include <string_view>

// A URL or relative reference taken apart into the five components of
// RFC 3986 (scheme, authority, path, query, fragment), and the resolution
// of a reference against a base as browsers do it.
class Url {
public:
    // Splits any text (RFC 3986 appendix B). Leading and trailing white space
    // and any tab or line break inside are dropped; for http, https and
    // file a backslash counts as a slash. The scheme is kept in lower case.
    static Url Parse(std::string_view text);

    // The absolute URL that `reference` denotes on a page at `base`
    // (RFC 3986 section 5.2, with a reference that repeats the base's scheme
    // read as relative, as browsers read it). nullopt when the base is not
    // absolute, or when it has no hierarchy (about:blank) and the reference
    // is more than a fragment.
    static std::optional<std::string> Resolve(std::string_view base, std::string_view reference);

    // The file: URL of an absolute local path.
    static std::string FromLocalPath(std::string_view path);

    bool isAbsolute() const { return !scheme_.empty(); }
    const std::string& scheme() const { return scheme_; }
    const std::optional<std::string>& authority() const { return authority_; }
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    bool hasScheme(std::string_view scheme) const { return scheme_ == scheme; }

    std::string toString() const;

private:
    // A reference without a scheme of its own is read as one of
    // `contextScheme` would be (backslashes).
    static Url ParseIn(std::string_view text, std::string_view contextScheme);
    Url resolvedAgainst(const Url& base) const;
    // A path relative to the base's: the base's path up to its last slash,
    // then this one.
    std::string mergedWith(const Url& base) const;
    static std::string RemoveDotSegments(std::string_view path);
    static bool BackslashIsSlash(std::string_view scheme);

    std::string scheme_;
    std::optional<std::string> authority_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};
