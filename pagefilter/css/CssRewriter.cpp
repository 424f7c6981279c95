/*
 * Turns a style sheet's XForms selectors into class-based selectors in two passes over a copy of
 * the sheet. The first pass finds an @namespace rule for the XForms namespace, erases it and
 * rewrites that rule's prefix. It repeats until no such rule is left, so a sheet that binds two
 * prefixes gets both rewritten. The second pass runs each row of kReplacements over the whole
 * text, in table order.
 */
#include "pagefilter/css/CssRewriter.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/text/AsciiCase.h"
#include "platform/text/CharacterClasses.h"
#include "platform/text/PatternCursor.h"

namespace css_rewriter {
namespace {

using namespace character_class;

constexpr std::string_view kXFormsNamespace = "http://www.w3.org/2002/xforms";
constexpr std::string_view kEscapedPrefix = "xforms\\:";

// One row: each occurrence of text becomes replacement. "::repeat-index" must come before
// ":repeat-index", or ":repeat-index" would match inside it and leave ": .vq-repeat-index".
struct Replacement {
    std::string_view text;
    std::string_view replacement;
};

// In this order: each row sees what the rows before it made.
constexpr std::array<Replacement, 16> kReplacements{{
    {"xforms|", "xforms\\:"},
    {"xforms\\:*", "*"},
    {"::value", " .vq-value"},
    {"::repeat-index", " .vq-repeat-index"},
    {":repeat-index", " .vq-repeat-index"},
    {"::repeat-item", " .vq-repeat-item"},
    {":invalid", ".vq-invalid"},
    {":valid", ".vq-valid"},
    {":read-only", ".vq-readonly"},
    {":read-write", ".vq-readwrite"},
    {":enabled", ".vq-enabled"},
    {":disabled", ".vq-disabled"},
    {":required", ".vq-required"},
    {":optional", ".vq-optional"},
    {":out-of-range", ".vq-out-of-range"},
    {":in-range", ".vq-in-range"},
}};

bool IsLetter(char c)
{
    return AsciiCase::toLower(c) >= 'a' && AsciiCase::toLower(c) <= 'z';
}
bool IsPrefixChar(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// start is at the rule's "@"; prefix is empty for a rule without one.
struct NamespaceRule {
    std::size_t start;
    std::size_t end;  // past the ";"
    std::string prefix;
};

// "@namespace", blanks, an optional prefix with blanks after it, then
// url(NS) with optional quotes, blanks, ";". Without a prefix one run of
// blanks stands before "url(".
std::optional<NamespaceRule> MatchRuleAt(std::string_view text, std::size_t at)
{
    PatternCursor cursor(text, at, true);
    if (!cursor.literal("@namespace") || cursor.skipWhile(IsCssWhitespace) == 0) return std::nullopt;
    std::string_view prefix;
    if (!cursor.literal("url(")) {
        const std::size_t start = cursor.position();
        if (!cursor.next(IsLetter)) return std::nullopt;
        cursor.skipWhile(IsPrefixChar);
        prefix = text.substr(start, cursor.position() - start);
        if (cursor.skipWhile(IsCssWhitespace) == 0 || !cursor.literal("url(")) return std::nullopt;
    }
    // Each quote is optional and the two are not checked against each other; the namespace must
    // follow with no blanks.
    cursor.quote();
    if (!cursor.literal(kXFormsNamespace)) return std::nullopt;
    cursor.quote();
    if (!cursor.literal(")")) return std::nullopt;
    cursor.skipWhile(IsCssWhitespace);
    if (!cursor.literal(";")) return std::nullopt;
    return NamespaceRule{at, cursor.position(), std::string(prefix)};
}

std::optional<NamespaceRule> FindNamespaceRule(std::string_view text)
{
    // Tries every "@" from the start and returns the first that opens a matching rule; other
    // @namespace rules stay.
    for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        if (auto rule = MatchRuleAt(text, at)) return rule;
    }
    return std::nullopt;
}

// The rule goes, and with it the line break or blank that follows it.
void RemoveRule(std::string& text, const NamespaceRule& rule)
{
    std::size_t end = rule.end;
    // At the very end compare sees an empty tail and fails, so nothing more goes. E.g. "@namespace
    // x url(NS);\r\n.a{}" leaves ".a{}".
    if (text.compare(end, 2, "\r\n") == 0)
        end += 2;
    else if (end < text.size() && IsCssWhitespace(text[end]))
        ++end;
    text.erase(rule.start, end - rule.start);
}

// Every "P|", with any blanks between P and "|", becomes "xforms\:".
void ReplacePrefix(std::string& text, std::string_view prefix)
{
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', bar + 1)) {
        std::size_t start = bar;
        while (start > copied && IsCssWhitespace(text[start - 1])) --start;
        if (start - copied < prefix.size() || text.compare(start - prefix.size(), prefix.size(), prefix) != 0)
            continue;
        start -= prefix.size();
        out.append(text, copied, start - copied).append(kEscapedPrefix);
        copied = bar + 1;
    }
    if (copied == 0) return;
    out.append(text, copied, std::string::npos);
    text = std::move(out);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t copied = 0;
    // The search resumes past the match, so matches never overlap and inserted text is not
    // searched again; plain bytes, inside comments and strings too.
    for (; at != std::string::npos; at = text.find(from, at + from.size())) {
        out.append(text, copied, at - copied).append(to);
        copied = at + from.size();
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string RewriteCSSText(std::string_view sheet)
{
    std::string text(sheet);
    // The prefix is replaced after its rule is gone, so the rule's own text is never rewritten.
    while (auto rule = FindNamespaceRule(text)) {
        RemoveRule(text, *rule);
        ReplacePrefix(text, rule->prefix);
    }
    for (const Replacement& row : kReplacements) ReplaceAll(text, row.text, row.replacement);
    return text;
}

}  // namespace css_rewriter
