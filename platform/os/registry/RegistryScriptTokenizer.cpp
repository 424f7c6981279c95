/*
 * Scans the script once from the front, skipping white space and # comments. It emits Word,
 * punctuation and Quoted tokens, each tagged with the line it starts on, and then a final End
 * token. line goes up only on newlines outside quotes, which is enough because a quoted string
 * cannot span lines.
 */
#include "platform/os/registry/RegistryScriptTokenizer.h"

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/RegistryResults.h"
#include "platform/text/CharacterClasses.h"

namespace {

using namespace character_class;

constexpr std::string_view kSpaces = " \t\r\n";

}  // namespace

HRESULT RegistryScriptTokenizer::Tokenize(std::string_view text, std::vector<RegistryScriptToken>* tokens)
{
    tokens->clear();
    int line = 1;
    while (!text.empty()) {
        char first = text.front();
        if (IsXmlWhitespace(first)) {
            line += first == '\n';
            text.remove_prefix(1);
        } else if (first == '#') {
            // Stops before the newline, so the white-space branch still counts it.
            text.remove_prefix(std::min(text.size(), text.find('\n')));
        } else if (first == '\'') {
            std::string unquoted;
            if (!TakeQuoted(text, &unquoted))
                return error_info::Fail(REGISTRY_E_BADSCRIPT, "Registry script line " + std::to_string(line) +
                                                                  ": a quote is not closed");
            tokens->push_back({RegistryScriptToken::Kind::Quoted, std::move(unquoted), line});
        } else {
            // A word runs to the next space, tab or line break, so quotes, braces and # inside it
            // belong to the word: {X}=x is one word.
            std::string_view word = text.substr(0, std::min(text.size(), text.find_first_of(kSpaces)));
            tokens->push_back(WordToken(word, line));
            text.remove_prefix(word.size());
        }
    }
    // Error messages show this text as found "the end of the script".
    tokens->push_back({RegistryScriptToken::Kind::End, "the end of the script", line});
    return S_OK;
}

RegistryScriptToken RegistryScriptTokenizer::WordToken(std::string_view word, int line)
{
    using Kind = RegistryScriptToken::Kind;
    Kind kind = word == "{"   ? Kind::Open
                : word == "}" ? Kind::Close
                : word == "=" ? Kind::Equals
                              : Kind::Word;
    return {kind, std::string(word), line};
}

bool RegistryScriptTokenizer::TakeQuoted(std::string_view& text, std::string* unquoted)
{
    // Starts after the opening quote. Example: 'it''s' gives it's and removes seven characters. A
    // line break or the end of the text before the closing quote gives false and leaves `text`
    // untouched.
    for (std::size_t i = 1; i < text.size() && text[i] != '\n'; ++i) {
        if (text[i] != '\'') {
            *unquoted += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\'') {
            *unquoted += '\'';
            ++i;
        } else {
            text.remove_prefix(i + 1);
            return true;
        }
    }
    return false;
}
