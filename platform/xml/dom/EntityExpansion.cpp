/*
 * Measures each entity reference of a document against a budget that grows with the input size.
 * count adds a reference's cost to a running total; sizeOf scans an internal entity's replacement
 * text, counting plain bytes and recursing into named references, and remembers each entity's
 * size. All sums saturate at kBeyondAnyBudget, so no size wraps.
 */
#include "platform/xml/dom/EntityExpansion.h"

#include <limits>
#include <string_view>

namespace {

// Sums that stop at a value far beyond any budget instead of wrapping.
constexpr std::size_t kBeyondAnyBudget = std::numeric_limits<std::size_t>::max() / 4;

std::size_t Add(std::size_t a, std::size_t b)
{
    // Returns the cap once a+b would reach it; the cap is a quarter of the maximum, so adding it
    // to itself cannot wrap.
    return a >= kBeyondAnyBudget - b ? kBeyondAnyBudget : a + b;
}

std::size_t Budget(std::size_t inputSize)
{
    // Checked before multiplying so the product cannot overflow. A 10,000-byte input gets
    // 1,000,000 + 50,000 = 1,050,000 bytes.
    if (inputSize >= kBeyondAnyBudget / EntityExpansion::kMostFactor) return kBeyondAnyBudget;
    return Add(EntityExpansion::kAllowance, inputSize * EntityExpansion::kMostFactor);
}

}  // namespace

bool EntityExpansion::count(xmlDocPtr document, xmlEntityPtr entity, std::size_t inputSize)
{
    // Each reference costs 20 plus the entity's size, so even references to empty entities add up.
    expanded_ = Add(expanded_, Add(kReferenceCost, sizeOf(document, entity, 0)));
    return expanded_ <= Budget(inputSize);
}

std::string EntityExpansion::refusal(std::size_t inputSize) const
{
    return "The document's entity references expand to more than " + std::to_string(kMostFactor) +
           " times its " + std::to_string(inputSize) + " bytes (beyond " + std::to_string(kAllowance) +
           " bytes allowed to any document); it is refused as an entity bomb";
}

std::size_t EntityExpansion::sizeOf(xmlDocPtr document, xmlEntityPtr entity, int nesting)
{
    // Only internal general entities expand here; every other kind counts as zero.
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return 0;
    // Deeper than 40 returns the cap, which makes count fail.
    if (nesting > kMostNesting) return kBeyondAnyBudget;
    if (auto known = sizes_.find(entity); known != sizes_.end()) return known->second;
    // A loop of references finds the entity being measured; libxml2 refuses
    // such loops itself, so it counts as nothing here.
    sizes_[entity] = 0;
    const std::string_view text = entity->content ? reinterpret_cast<const char*>(entity->content) : "";
    std::size_t size = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t reference = text.find('&', at);
        if (reference == std::string_view::npos) {
            size = Add(size, text.size() - at);
            break;
        }
        size = Add(size, reference - at);
        const std::size_t end = text.find(';', reference);
        // A lone '&' with no ';', or a character reference "&#…;", counts as its literal bytes.
        if (end == std::string_view::npos || text.compare(reference, 2, "&#") == 0) {
            size = Add(size, (end == std::string_view::npos ? text.size() : end + 1) - reference);
            at = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        const std::string name(text.substr(reference + 1, end - reference - 1));
        xmlEntityPtr inner = document
                                 ? xmlGetDocEntity(document, reinterpret_cast<const xmlChar*>(name.c_str()))
                                 : xmlGetPredefinedEntity(reinterpret_cast<const xmlChar*>(name.c_str()));
        // For an entity "ab&x;" where x is "cd": 2 + (20 + 2) = 24. Unknown or non-internal names
        // count 20 + 1.
        size = Add(size, Add(kReferenceCost, inner && inner->etype == XML_INTERNAL_GENERAL_ENTITY
                                                 ? sizeOf(document, inner, nesting + 1)
                                                 : 1));
        at = end + 1;
    }
    sizes_[entity] = size;
    return size;
}
