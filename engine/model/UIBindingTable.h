#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/framework/IXFormsEvaluationContext.h"
#include "platform/com/ComPtr.h"

// Which elements a model refreshes after a change: per UI binding (cookie)
// the element and the instance nodes registered for it, and two indexes from
// node to cookies. The binding index holds the nodes a binding expression
// read (a change may select other nodes: the element's binding is dynamic);
// the value index the nodes bound or read for a value (a change may alter
// what the element shows: its state is static).
class UIBindingTable {
public:
    enum class Index { Binding, Value };

    // A new cookie: 1, 2, 3 … in order; 0 and 0xFFFFFFFF are never given.
    std::uint32_t create(ComPtr<IXFormsEvaluationContext> element);
    void release(std::uint32_t cookie);
    // Forgets every node registered for the cookie, in both indexes.
    void clearRegistrations(std::uint32_t cookie);
    void registerNode(std::uint32_t cookie, IUnknown* node, Index index);
    bool contains(std::uint32_t cookie) const { return records_.count(cookie) != 0; }
    void clear();

    // The elements registered in an index for a node, by cookie order.
    std::vector<ComPtr<IXFormsEvaluationContext>> elementsFor(IUnknown* node, Index index) const;

private:
    using NodeKey = IUnknown*;  // identity; the record keeps the node alive
    struct Registration {
        ComPtr<IUnknown> node;
        Index index;
    };
    struct Record {
        ComPtr<IXFormsEvaluationContext> element;
        std::vector<Registration> nodes;
    };

    std::map<NodeKey, std::set<std::uint32_t>>& indexOf(Index index)
    {
        return index == Index::Binding ? bindingIndex_ : valueIndex_;
    }
    const std::map<NodeKey, std::set<std::uint32_t>>& indexOf(Index index) const
    {
        return index == Index::Binding ? bindingIndex_ : valueIndex_;
    }

    std::uint32_t lastCookie_ = 0;
    std::map<std::uint32_t, Record> records_;
    std::map<NodeKey, std::set<std::uint32_t>> bindingIndex_;
    std::map<NodeKey, std::set<std::uint32_t>> valueIndex_;
};
