#include "pagefilter/css/CssRewriter.h"

#include <array>
#include <optional>
#include <utility>

namespace css_rewriter {
namespace {

constexpr std::string_view kXFormsNamespace = "http://www.w3.org/2002/xforms";
constexpr std::string_view kEscapedPrefix = "xforms\\:";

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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsLetter(char c)
{
    return Lower(c) >= 'a' && Lower(c) <= 'z';
}
bool IsPrefixChar(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A cursor over the sheet for matching one namespace rule.
class RuleScanner {
public:
    RuleScanner(std::string_view text, std::size_t at) : text_(text), at_(at) {}

    std::size_t position() const { return at_; }

    bool literal(std::string_view word, bool ignoreCase)
    {
        if (text_.size() - at_ < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = text_[at_ + i];
            if (ignoreCase ? Lower(c) != Lower(word[i]) : c != word[i]) return false;
        }
        at_ += word.size();
        return true;
    }
    std::size_t blanks()
    {
        std::size_t start = at_;
        while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
        return at_ - start;
    }
    std::string_view prefix()
    {
        std::size_t start = at_;
        if (at_ < text_.size() && IsLetter(text_[at_]))
            while (++at_ < text_.size() && IsPrefixChar(text_[at_])) {
            }
        return text_.substr(start, at_ - start);
    }
    void optionalQuote()
    {
        if (at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\'')) ++at_;
    }

private:
    std::string_view text_;
    std::size_t at_;
};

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
    RuleScanner scan(text, at);
    if (!scan.literal("@namespace", true) || scan.blanks() == 0) return std::nullopt;
    std::string_view prefix;
    if (!scan.literal("url(", true)) {
        prefix = scan.prefix();
        if (prefix.empty() || scan.blanks() == 0 || !scan.literal("url(", true)) return std::nullopt;
    }
    scan.optionalQuote();
    if (!scan.literal(kXFormsNamespace, true)) return std::nullopt;
    scan.optionalQuote();
    if (!scan.literal(")", false)) return std::nullopt;
    scan.blanks();
    if (!scan.literal(";", false)) return std::nullopt;
    return NamespaceRule{at, scan.position(), std::string(prefix)};
}

std::optional<NamespaceRule> FindNamespaceRule(std::string_view text)
{
    for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        if (auto rule = MatchRuleAt(text, at)) return rule;
    }
    return std::nullopt;
}

// The rule goes, and with it the line break or blank that follows it.
void RemoveRule(std::string& text, const NamespaceRule& rule)
{
    std::size_t end = rule.end;
    if (text.compare(end, 2, "\r\n") == 0)
        end += 2;
    else if (end < text.size() && IsBlank(text[end]))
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
        while (start > copied && IsBlank(text[start - 1])) --start;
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
    while (auto rule = FindNamespaceRule(text)) {
        RemoveRule(text, *rule);
        ReplacePrefix(text, rule->prefix);
    }
    for (const Replacement& row : kReplacements) ReplaceAll(text, row.text, row.replacement);
    return text;
}

}  // namespace css_rewriter
