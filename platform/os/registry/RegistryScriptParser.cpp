/*
 * A recursive-descent parser over the token vector. parse reads roots until the End token,
 * parseRoot and parseBody read a braced block, and parseSubkey recurses into parseBody for nested
 * keys. next_ is the only cursor: peek looks at the current token and take moves past it. Every
 * take follows a check that the token is not End, and Tokenize always puts End last, so the cursor
 * never runs past the vector. Each failure goes through failAt, which fails with
 * REGISTRY_E_BADSCRIPT and the script line.
 */
#include "platform/os/registry/RegistryScriptParser.h"

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/RegistryResults.h"
#include "platform/os/registry/RegistryTextFormat.h"

using Kind = RegistryScriptToken::Kind;

RegistryScriptParser::RegistryScriptParser(std::vector<RegistryScriptToken> tokens,
                                           const RegistrySubstitutions& substitutions)
    : tokens_(std::move(tokens)), substitutions_(substitutions)
{
}

HRESULT RegistryScriptParser::parse(std::vector<RegistryScriptRoot>* roots)
{
    roots->clear();
    while (peek().kind != Kind::End) {
        HRESULT hr = parseRoot(roots);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT RegistryScriptParser::parseRoot(std::vector<RegistryScriptRoot>* roots)
{
    auto root = peek().kind == Kind::Word ? ParseRegistryRoot(peek().text) : std::nullopt;
    // A quoted token never names a root; only a Word is looked up.
    if (!root) return fail("expected a root (HKLM, HKCU or HKCR), found \"" + peek().text + "\"");
    take();
    // The root key carries the full root name even when the script wrote HKCR, and it is marked
    // kept.
    RegistryScriptRoot scriptRoot{*root,
                                  RegistryScriptKey{std::string(RegistryRootName(*root)), true, {}, {}}};
    HRESULT hr = expect(Kind::Open, "{ after the root");
    if (SUCCEEDED(hr)) hr = parseBody(&scriptRoot.key);
    if (SUCCEEDED(hr)) roots->push_back(std::move(scriptRoot));
    return hr;
}

HRESULT RegistryScriptParser::parseBody(RegistryScriptKey* key)
{
    while (peek().kind != Kind::Close) {
        if (peek().kind == Kind::End) return fail("a { is not closed");
        // Only an unquoted val starts a named value, so a key actually called val or keep must be
        // written quoted.
        HRESULT hr = peekWord("val") ? parseNamedValue(key) : parseSubkey(key);
        if (FAILED(hr)) return hr;
    }
    take();
    return S_OK;
}

HRESULT RegistryScriptParser::parseNamedValue(RegistryScriptKey* key)
{
    take();
    // The Dword is only a starting value; parseValue replaces it, and on failure the value is
    // dropped.
    RegistryNamedValue value{"", RegistryValue::Dword(0)};
    HRESULT hr = parseName(&value.name);
    if (SUCCEEDED(hr)) hr = expect(Kind::Equals, "= after the value's name");
    if (SUCCEEDED(hr)) hr = parseValue(&value.value);
    if (SUCCEEDED(hr)) key->values.push_back(std::move(value));
    return hr;
}

HRESULT RegistryScriptParser::parseSubkey(RegistryScriptKey* key)
{
    RegistryScriptKey subkey;
    subkey.kept = peekWord("keep");
    if (subkey.kept) take();
    // The line is taken before parseName moves on, so the error below names the line of the key's
    // name.
    const int nameLine = peek().line;
    HRESULT hr = parseName(&subkey.name);
    if (FAILED(hr)) return hr;
    // The name is checked after substitution, so a %NAME% that expands to a backslash is refused
    // too; CLSID\{X} has to be written as nested keys.
    if (!RegistryTextFormat::IsKeyName(subkey.name))
        return failAt(nameLine,
                      "a key cannot be named \"" + subkey.name + "\" (nest keys instead of using \\)");
    if (peek().kind == Kind::Equals) {
        take();
        RegistryValue value = RegistryValue::Dword(0);
        hr = parseValue(&value);
        if (FAILED(hr)) return hr;
        subkey.values.push_back({"", std::move(value)});
    }
    // A key with neither a value nor a body is still recorded, so a script can create an empty
    // key.
    if (peek().kind == Kind::Open) {
        take();
        hr = parseBody(&subkey);
    }
    if (SUCCEEDED(hr)) key->subkeys.push_back(std::move(subkey));
    return hr;
}

HRESULT RegistryScriptParser::parseValue(RegistryValue* value)
{
    const std::string type = peek().kind == Kind::Word ? peek().text : "";
    if (type != "s" && type != "e" && type != "d")
        return fail("expected a value (s 'TEXT', e 'TEXT' or d NUMBER), found \"" + peek().text + "\"");
    take();
    // s and e need a quoted token; d accepts a word or a quoted token, since the next check lets
    // either through.
    if (type != "d" && peek().kind != Kind::Quoted)
        return fail("expected a quoted string, found \"" + peek().text + "\"");
    if (peek().kind != Kind::Word && peek().kind != Kind::Quoted)
        return fail("expected a number, found \"" + peek().text + "\"");
    std::string data;
    HRESULT hr = substitute(peek().text, &data);
    if (FAILED(hr)) return hr;
    // The number is parsed after substitution: `d '%N%'`, with N standing for 0x1F, gives 31.
    if (type == "d") {
        auto number = RegistryTextFormat::ParseDword(data);
        if (!number) return fail("expected a 32-bit number, found \"" + data + "\"");
        *value = RegistryValue::Dword(*number);
    } else {
        *value = type == "s" ? RegistryValue::String(std::move(data))
                             : RegistryValue::ExpandString(std::move(data));
    }
    take();
    return S_OK;
}

HRESULT RegistryScriptParser::parseName(std::string* name)
{
    if (peek().kind != Kind::Word && peek().kind != Kind::Quoted)
        return fail("expected a name, found \"" + peek().text + "\"");
    HRESULT hr = substitute(peek().text, name);
    if (SUCCEEDED(hr)) take();
    return hr;
}

HRESULT RegistryScriptParser::expect(Kind kind, const char* description)
{
    if (peek().kind != kind)
        return fail(std::string("expected ") + description + ", found \"" + peek().text + "\"");
    take();
    return S_OK;
}

HRESULT RegistryScriptParser::substitute(const std::string& text, std::string* substituted)
{
    substituted->clear();
    std::size_t position = 0;
    // The text between each pair of percent signs is looked up. The scan resumes after the closing
    // %, so a replacement that itself holds % is not expanded again. Example: "%MODULE%,1" with
    // MODULE = C:\a.dll gives "C:\a.dll,1", and "50%%" gives "50%".
    for (std::size_t open; (open = text.find('%', position)) != std::string::npos;) {
        std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) return fail("a % has no closing % in \"" + text + "\"");
        std::string name = text.substr(open + 1, close - open - 1);
        auto found = substitutions_.find(name);
        if (!name.empty() && found == substitutions_.end()) return fail("nothing stands for %" + name + "%");
        *substituted += text.substr(position, open - position) + (name.empty() ? "%" : found->second);
        position = close + 1;
    }
    *substituted += text.substr(position);
    return S_OK;
}

bool RegistryScriptParser::peekWord(const char* word) const
{
    return peek().kind == Kind::Word && peek().text == word;
}

// Returns the current token, then advances the cursor.
const RegistryScriptToken& RegistryScriptParser::take()
{
    return tokens_[next_++];
}

HRESULT RegistryScriptParser::fail(const std::string& problem) const
{
    // At the End token this is the line the script ended on.
    return failAt(peek().line, problem);
}

HRESULT RegistryScriptParser::failAt(int line, const std::string& problem)
{
    return error_info::Fail(REGISTRY_E_BADSCRIPT,
                            "Registry script line " + std::to_string(line) + ": " + problem);
}
