/*
 * Keeps per cookie a record of the element and the nodes registered for it, plus two
 * node-to-cookies indexes that elementsFor reads. create hands out a cookie. registerNode adds a
 * cookie under a node in one index and remembers that registration in the record, so
 * clearRegistrations and release remove exactly those index entries again. Index keys are raw
 * identity pointers, kept alive by the record's ComPtr.
 */
#include "engine/model/UIBindingTable.h"

std::uint32_t UIBindingTable::create(ComPtr<IXFormsEvaluationContext> element)
{
    // Pre-incrementing from 0 makes the first cookie 1.
    const std::uint32_t cookie = ++lastCookie_;
    records_[cookie].element = std::move(element);
    return cookie;
}

void UIBindingTable::release(std::uint32_t cookie)
{
    clearRegistrations(cookie);
    records_.erase(cookie);
}

void UIBindingTable::clearRegistrations(std::uint32_t cookie)
{
    auto record = records_.find(cookie);
    if (record == records_.end()) return;
    // Each registration names its index, so only that index is searched; a node whose cookie set
    // empties is dropped from the map.
    for (const Registration& registration : record->second.nodes) {
        auto& index = indexOf(registration.index);
        auto entry = index.find(registration.node.get());
        if (entry == index.end()) continue;
        entry->second.erase(cookie);
        if (entry->second.empty()) index.erase(entry);
    }
    record->second.nodes.clear();
}

void UIBindingTable::registerNode(std::uint32_t cookie, IUnknown* node, Index index)
{
    auto record = records_.find(cookie);
    if (record == records_.end() || !node) return;
    // Keys come from the identity interface, so two interface pointers to one node find the same
    // entry.
    ComPtr<IUnknown> identity = IdentityOf(node);
    // A node already in this index for this cookie is not recorded again, so clearing erases it
    // once.
    if (!indexOf(index)[identity.get()].insert(cookie).second) return;
    record->second.nodes.push_back({identity, index});
}

void UIBindingTable::clear()
{
    records_.clear();
    bindingIndex_.clear();
    valueIndex_.clear();
}

std::vector<ComPtr<IXFormsEvaluationContext>> UIBindingTable::elementsFor(IUnknown* node, Index index) const
{
    std::vector<ComPtr<IXFormsEvaluationContext>> elements;
    const auto& nodes = indexOf(index);
    auto entry = nodes.find(IdentityOf(node).get());
    if (entry == nodes.end()) return elements;
    // The set is ordered, so elements come out by ascending cookie.
    for (std::uint32_t cookie : entry->second) {
        auto record = records_.find(cookie);
        if (record != records_.end()) elements.push_back(record->second.element);
    }
    return elements;
}
