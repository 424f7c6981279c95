#include "engine/expr/XPathCompilationCache.h"

#include <algorithm>

std::shared_ptr<const XPathSharedCompilation> XPathCompilationCache::Find(std::string_view expression,
                                                                          VQXPathResultType type,
                                                                          bool analyze,
                                                                          unsigned extensionMask,
                                                                          IVQXPathNSResolver* resolver) const
{
    // The resolver is the page's model and may compile on this evaluator
    // while it answers, so the entries are looked up afresh for each
    // candidate rather than held across its calls.
    for (std::size_t index = 0;; ++index) {
        auto found = byText_.find(expression);
        if (found == byText_.end() || index >= found->second.size()) return nullptr;
        std::shared_ptr<const XPathSharedCompilation> compilation = found->second[index].lock();
        if (!compilation || compilation->type != type || compilation->analyze != analyze ||
            compilation->extensionMask != extensionMask)
            continue;
        if (SameBindings(*compilation, resolver)) return compilation;
    }
}

// The stylesheet declares the namespace each page prefix resolved to; a
// resolver that binds any of them elsewhere, or not at all, needs its own.
bool XPathCompilationCache::SameBindings(const XPathSharedCompilation& compilation,
                                         IVQXPathNSResolver* resolver)
{
    for (const auto& [prefix, uri] : compilation.prefixBindings) {
        BStr resolved;
        if (!resolver || resolver->lookupNamespaceURI(BStr(prefix), &resolved) != S_OK) return false;
        if (resolved.view() != uri) return false;
    }
    return true;
}

void XPathCompilationCache::Add(const std::shared_ptr<const XPathSharedCompilation>& compilation)
{
    if (entryCount_ >= sweepAt_) SweepGone();
    auto found = byText_.find(std::string_view(compilation->expression));
    if (found == byText_.end()) found = byText_.emplace(compilation->expression, Entries{}).first;
    Entries& entries = found->second;
    entryCount_ -= std::erase_if(entries, [](const auto& entry) { return entry.expired(); });
    entries.push_back(compilation);
    ++entryCount_;
}

// Drops the entries of compilations no expression uses any more. The next
// sweep waits until the cache has doubled, so each entry is swept a bounded
// number of times.
void XPathCompilationCache::SweepGone()
{
    entryCount_ = 0;
    for (auto text = byText_.begin(); text != byText_.end();) {
        Entries& entries = text->second;
        std::erase_if(entries, [](const auto& entry) { return entry.expired(); });
        entryCount_ += entries.size();
        text = entries.empty() ? byText_.erase(text) : std::next(text);
    }
    sweepAt_ = std::max(kMinimumSweep, 2 * entryCount_);
}
