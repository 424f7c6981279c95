#pragma once
#include <string>
#include <string_view>

// The class tokens the engine writes for model item property states, each
// with a leading space (" vq-valid"), so that author style sheets and the
// page filter's rewritten selectors can match them.
namespace state_class_tokens {

struct TokenPair {
    const char* whenTrue;
    const char* whenFalse;
};

inline constexpr TokenPair kValid{" vq-valid", " vq-invalid"};
inline constexpr TokenPair kReadonly{" vq-readonly", " vq-readwrite"};
inline constexpr TokenPair kRelevant{" vq-enabled", " vq-disabled"};
inline constexpr TokenPair kRequired{" vq-required", " vq-optional"};

// Leaves exactly one token of the pair, the one the state asks for; true
// when the class text changed.
bool Apply(std::string& classes, const TokenPair& pair, bool state);
// Removes both tokens of the pair; true when the class text changed.
bool Strip(std::string& classes, const TokenPair& pair);

}  // namespace state_class_tokens
