#pragma once
#include <string>
#include <string_view>

// The class tokens of repeat items, each with a leading space like the
// state tokens: every item carries " vq-repeat-item", the current item of
// its repeat also " vq-repeat-index".
namespace repeat_class_tokens {

inline constexpr std::string_view kRepeatItem = " vq-repeat-item";
inline constexpr std::string_view kRepeatIndex = " vq-repeat-index";

// Appends the token unless the class text has it as a word; true when the
// text changed.
bool Add(std::string& classes, std::string_view token);
// Removes every occurrence of the token as a word; true when the text
// changed.
bool Remove(std::string& classes, std::string_view token);

}  // namespace repeat_class_tokens
