#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The engine's numbered message texts, read from the message resource of a
// language (English, 1033, when none is asked). Texts are HTML; "%1" to "%3"
// are filled with the inserts in order.
class MessageTable {
public:
    static constexpr int kEnglish = 1033;

    // The text of a message with its inserts; "" for an unknown number.
    static std::string Format(int number, const std::vector<std::string>& inserts = {},
                              int language = kEnglish);

    // The text with every insert HTML-escaped first: the message is HTML and
    // its inserts (ids, expressions, URIs, parser descriptions) come from
    // the page, so they show as text and never as markup.
    static std::string FormatHtml(int number, const std::vector<std::string>& inserts = {},
                                  int language = kEnglish);

    // Fills "%1".."%9" with the inserts; "%%" is a percent sign.
    static std::string FillInserts(std::string_view text, const std::vector<std::string>& inserts);

private:
    using Texts = std::map<int, std::string>;
    static const Texts& TextsOf(int language);
    static Texts Load(int language);
};
