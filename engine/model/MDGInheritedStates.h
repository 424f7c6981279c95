#pragma once
#include <cstdint>
#include <unordered_map>

#include "engine/model/MDGNodeSet.h"
#include "engine/model/MDGNodeStates.h"
#include "platform/xml/dom/IXMLDOMNode.h"

namespace mdg {

// Readonly and relevant as the form sees them: a node is readonly when it or
// any ancestor is readonly on its own, and relevant only when it and all its
// ancestors are relevant on their own. An attribute's ancestors are its
// owner element and that element's ancestors. The answers are read from the
// ancestors whenever asked, so they hold for nodes that were added or moved
// since the states were computed.
class MDGInheritedStates {
public:
    explicit MDGInheritedStates(MDGNodeStates& states) : states_(states) {}

    bool isReadonly(IXMLDOMNode* node) const;
    bool isRelevant(IXMLDOMNode* node) const;

    // Notes a node's word before a recalculation changes its own readonly or
    // relevant bit; only the first note of a recalculation counts.
    void noteOwnStateBefore(IXMLDOMNode* node, IUnknown* identity, std::uint32_t flagsBefore);
    // After the recalculation: every node whose readonly or relevant state as
    // the form sees it changed, the noted nodes and their descendants, gets
    // its dispatch bit and joins the changed set.
    void announceChanges(MDGNodeSet& changed);

private:
    struct Property {
        std::uint32_t ownBit;
        std::uint32_t dispatchBit;
        bool passedOnWhenSet;  // readonly passes on "true", relevance passes on "false"
    };
    static const Property kReadonly;
    static const Property kRelevant;

    struct Noted {
        ComPtr<IXMLDOMNode> node;
        std::uint32_t flagsBefore;
    };

    bool ownState(IUnknown* identity, const Property& property, bool before) const;
    bool stateAbove(IXMLDOMNode* node, const Property& property, bool before) const;
    bool effectiveState(IXMLDOMNode* node, const Property& property, bool before) const;
    static bool Combine(const Property& property, bool parentState, bool ownState);
    void announceSubtree(IXMLDOMNode* node, const Property& property, MDGNodeSet& changed);

    MDGNodeStates& states_;
    std::unordered_map<IUnknown*, Noted> noted_;
};

}  // namespace mdg
