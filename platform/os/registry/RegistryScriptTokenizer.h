#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"

struct RegistryScriptToken {
    enum class Kind { Word, Quoted, Open, Close, Equals, End };
    Kind kind;
    std::string text;
    int line;
};

// Splits a registry script into tokens. Tokens are parted by white space;
// "{", "}" and "=" standing alone are punctuation (so "{8A2…}" is a word); a
// quoted string is in single quotes, with '' for a quote inside; "#" starts a
// comment that runs to the end of the line. The last token is End.
class RegistryScriptTokenizer {
public:
    // Fails with REGISTRY_E_BADSCRIPT and the line of a quote that is not closed.
    static HRESULT Tokenize(std::string_view text, std::vector<RegistryScriptToken>* tokens);

private:
    static RegistryScriptToken WordToken(std::string_view word, int line);
    // Reads the quoted string at the start of `text`; false when it is not closed on its line.
    static bool TakeQuoted(std::string_view& text, std::string* unquoted);
};
