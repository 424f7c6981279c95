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

// The other token of the pair becomes the wanted one where it stands, so
// that the author's classes keep their order; any further copy of it goes.
bool Apply(std::string& classes, const TokenPair& pair, bool state)
{
    const std::string_view wanted = state ? pair.whenTrue : pair.whenFalse;
    const std::string_view other = state ? pair.whenFalse : pair.whenTrue;
    const bool present = Find(classes, wanted) != std::string::npos;
    const std::string::size_type at = Find(classes, other);
    if (at == std::string::npos) {
        if (present) return false;
        classes += wanted;
        return true;
    }
    if (!present) classes.replace(at, other.size(), wanted);
    Remove(classes, other);
    return true;
}

bool Strip(std::string& classes, const TokenPair& pair)
{
    const bool first = Remove(classes, pair.whenTrue);
    const bool second = Remove(classes, pair.whenFalse);
    return first || second;
}

}  // namespace state_class_tokens
