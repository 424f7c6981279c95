#pragma once
#include <string>
#include <string_view>

// Text between the object model (UTF-8) and the interpreter, which keeps
// strings as CESU-8: a character outside the Basic Multilingual Plane is two
// UTF-16 surrogates of three bytes each, so that script sees its two code
// units ("😀".length is 2). Malformed input and unpaired surrogates become
// U+FFFD.
class ScriptText {
public:
    static std::string ToScript(std::string_view utf8);
    static std::string FromScript(std::string_view cesu8);
};
