#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/expr/IVQXPathNSResolver.h"
#include "engine/expr/XPathSharedCompilation.h"

// The compilations an evaluator's live expressions share, found by text,
// result type, analysis, extension namespaces and the namespaces the text's
// prefixes resolve to. The cache holds its compilations weakly: a compilation
// lives as long as an expression uses it, and the entries of those that have
// gone are swept out as new ones come, so the cache stays within a small
// multiple of the live compilations whatever texts pass through it.
class XPathCompilationCache {
public:
    // A live compilation of the text whose every page prefix `resolver`
    // binds to the same namespace as when it was compiled; null when none.
    std::shared_ptr<const XPathSharedCompilation> Find(std::string_view expression, VQXPathResultType type,
                                                       bool analyze, unsigned extensionMask,
                                                       IVQXPathNSResolver* resolver) const;
    void Add(const std::shared_ptr<const XPathSharedCompilation>& compilation);

    // Entries held, live or gone but not yet swept out.
    std::size_t entryCount() const { return entryCount_; }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Entries = std::vector<std::weak_ptr<const XPathSharedCompilation>>;

    static bool SameBindings(const XPathSharedCompilation& compilation, IVQXPathNSResolver* resolver);
    void SweepGone();

    std::unordered_map<std::string, Entries, TextHash, std::equal_to<>> byText_;
    std::size_t entryCount_ = 0;
    std::size_t sweepAt_ = kMinimumSweep;
    static constexpr std::size_t kMinimumSweep = 64;
};
