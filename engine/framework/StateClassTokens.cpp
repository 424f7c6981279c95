#include "engine/framework/StateClassTokens.h"

namespace state_class_tokens {

namespace {

// Where the token stands as a whole word (followed by a space or the end).
std::string::size_type Find(const std::string& classes, std::string_view token)
{
    for (std::string::size_type at = classes.find(token); at != std::string::npos;
         at = classes.find(token, at + 1)) {
        const std::string::size_type end = at + token.size();
        if (end == classes.size() || classes[end] == ' ') return at;
    }
    return std::string::npos;
}

bool Remove(std::string& classes, std::string_view token)
{
    bool removed = false;
    for (auto at = Find(classes, token); at != std::string::npos; at = Find(classes, token)) {
        classes.erase(at, token.size());
        removed = true;
    }
    return removed;
}

}  // namespace

bool Apply(std::string& classes, const TokenPair& pair, bool state)
{
    const std::string_view wanted = state ? pair.whenTrue : pair.whenFalse;
    bool changed = Remove(classes, state ? pair.whenFalse : pair.whenTrue);
    if (Find(classes, wanted) == std::string::npos) {
        classes += wanted;
        changed = true;
    }
    return changed;
}

bool Strip(std::string& classes, const TokenPair& pair)
{
    const bool first = Remove(classes, pair.whenTrue);
    const bool second = Remove(classes, pair.whenFalse);
    return first || second;
}

}  // namespace state_class_tokens
