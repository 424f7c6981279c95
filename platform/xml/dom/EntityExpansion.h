#pragma once
#include <libxml/entities.h>
#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <unordered_map>

// Keeps the text that entity references make of a document in proportion
// to the document: every reference to an internal entity counts the text
// the entity stands for (the references inside it included) and a fixed
// cost, and once the count passes a first allowance it may not grow past a
// fixed multiple of the input read. This is the amplification check newer
// libxml2 versions make themselves; it bounds both the exponential
// ("billion laughs") and the quadratic (one large entity referenced many
// times) kind of entity bomb before any of the text is made.
class EntityExpansion {
public:
    // Expansion up to this many bytes is allowed whatever the input.
    static constexpr std::size_t kAllowance = 1'000'000;
    // Beyond the allowance, the most the expansion may be of the input.
    static constexpr std::size_t kMostFactor = 5;
    // What a reference costs besides its text, so that references to
    // empty entities count too.
    static constexpr std::size_t kReferenceCost = 20;
    // Entities nest at most this deep (libxml2's own limit in content).
    static constexpr int kMostNesting = 40;

    // Counts one reference to an entity of `document` against an input of
    // `inputSize` bytes; false once the expansion has outgrown the input.
    bool count(xmlDocPtr document, xmlEntityPtr entity, std::size_t inputSize);
    std::size_t expanded() const { return expanded_; }
    // Why a document was refused.
    std::string refusal(std::size_t inputSize) const;

private:
    // The bytes the entity stands for, an upper bound: its replacement
    // text with each reference in it counted as what it stands for.
    std::size_t sizeOf(xmlDocPtr document, xmlEntityPtr entity, int nesting);

    std::unordered_map<xmlEntityPtr, std::size_t> sizes_;
    std::size_t expanded_ = 0;
};
