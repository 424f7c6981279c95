#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/os/registry/RegistryScriptKey.h"
#include "platform/os/registry/RegistryScriptTokenizer.h"

// Reads the tokens of a registry script into what it gives under each root.
//
//   script := { ROOT '{' body '}' }                ROOT: HKLM, HKCU, HKCR or the full names
//   body   := { 'val' NAME '=' value
//             | ['keep'] NAME ['=' value] ['{' body '}'] }
//   value  := 's' 'TEXT' | 'e' 'TEXT' | 'd' NUMBER  (REG_SZ, REG_EXPAND_SZ, REG_DWORD)
//
// `NAME = value` on a key sets its default value; `val` sets a named value.
// A NAME is a word or a quoted string; %NAME% in names and strings is
// replaced from the substitutions, and %% stands for %.
class RegistryScriptParser {
public:
    RegistryScriptParser(std::vector<RegistryScriptToken> tokens, const RegistrySubstitutions& substitutions);

    // Fails with REGISTRY_E_BADSCRIPT and error information naming the line.
    HRESULT parse(std::vector<RegistryScriptRoot>* roots);

private:
    HRESULT parseRoot(std::vector<RegistryScriptRoot>* roots);
    HRESULT parseBody(RegistryScriptKey* key);
    HRESULT parseNamedValue(RegistryScriptKey* key);
    HRESULT parseSubkey(RegistryScriptKey* key);
    HRESULT parseValue(RegistryValue* value);
    HRESULT parseName(std::string* name);
    HRESULT expect(RegistryScriptToken::Kind kind, const char* description);
    HRESULT substitute(const std::string& text, std::string* substituted);

    const RegistryScriptToken& peek() const { return tokens_[next_]; }
    bool peekWord(const char* word) const;
    const RegistryScriptToken& take();
    // Fails naming the line of the next token, or the line given.
    HRESULT fail(const std::string& problem) const;
    static HRESULT failAt(int line, const std::string& problem);

    std::vector<RegistryScriptToken> tokens_;
    const RegistrySubstitutions& substitutions_;
    std::size_t next_ = 0;
};
