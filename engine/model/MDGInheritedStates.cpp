/*
 * Answers whether a node is readonly or relevant once its ancestors are counted, and after a
 * recalculation finds every node whose answer changed. Both properties share one set of helpers,
 * driven by Property: the value a node passes on to its whole subtree settles the answer as soon
 * as it is met on the walk up. Callers note each node with noteOwnStateBefore before its own bits
 * change, then call announceChanges once, which clears the notes.
 */
#include "engine/model/MDGInheritedStates.h"

#include <vector>

#include "engine/model/MDGNodeFlags.h"
#include "engine/model/MDGNodeTree.h"

namespace mdg {

const MDGInheritedStates::Property MDGInheritedStates::kReadonly{node_flags::kReadonly,
                                                                 node_flags::kDispatchReadonly, true};
const MDGInheritedStates::Property MDGInheritedStates::kRelevant{node_flags::kRelevant,
                                                                 node_flags::kDispatchRelevant, false};

bool MDGInheritedStates::isReadonly(IXMLDOMNode* node) const
{
    return effectiveState(node, kReadonly, false);
}

bool MDGInheritedStates::isRelevant(IXMLDOMNode* node) const
{
    return effectiveState(node, kRelevant, false);
}

bool MDGInheritedStates::Combine(const Property& property, bool parentState, bool ownState)
{
    // For readonly this is an OR, so a parent's true stays true. For relevant it is an AND, so a
    // parent's false stays false.
    return property.passedOnWhenSet ? parentState || ownState : parentState && ownState;
}

bool MDGInheritedStates::ownState(IUnknown* identity, const Property& property, bool before) const
{
    if (before) {
        auto found = noted_.find(identity);
        // A noted node answers from its word before the recalculation. Any other node's own bit
        // has not changed, so its current word serves for both before and after.
        if (found != noted_.end()) return (found->second.flagsBefore & property.ownBit) != 0;
    }
    return states_.has(identity, property.ownBit);
}

// The state that the ancestors pass on to the node: that of the nearest
// ancestor that decides it, or the neutral state at the top.
bool MDGInheritedStates::stateAbove(IXMLDOMNode* node, const Property& property, bool before) const
{
    for (ComPtr<IXMLDOMNode> ancestor = MDGNodeTree::ParentOf(node); ancestor;
         ancestor = MDGNodeTree::ParentOf(ancestor.get())) {
        bool own = ownState(IdentityOf(ancestor).get(), property, before);
        // For relevant, the first ancestor that is non-relevant on its own settles the answer as
        // false, while relevant ancestors let the walk go on.
        if (own == property.passedOnWhenSet) return own;
    }
    return !property.passedOnWhenSet;
}

bool MDGInheritedStates::effectiveState(IXMLDOMNode* node, const Property& property, bool before) const
{
    // A null node gets the neutral answer: not readonly, and relevant.
    if (!node) return !property.passedOnWhenSet;
    bool own = ownState(IdentityOf(ComPtr<IXMLDOMNode>(node)).get(), property, before);
    if (own == property.passedOnWhenSet) return own;
    return stateAbove(node, property, before);
}

void MDGInheritedStates::noteOwnStateBefore(IXMLDOMNode* node, IUnknown* identity, std::uint32_t flagsBefore)
{
    // try_emplace keeps the first word when a node changes more than once, so the comparison is
    // against the state before the whole recalculation.
    noted_.try_emplace(identity, Noted{ComPtr<IXMLDOMNode>(node), flagsBefore});
}

void MDGInheritedStates::announceChanges(MDGNodeSet& changed)
{
    for (const auto& [identity, noted] : noted_) {
        std::uint32_t now = states_.flagsOf(identity);
        // Only properties whose own bit differs from the noted word are walked, so a bit that
        // flipped back announces nothing.
        for (const Property* property : {&kReadonly, &kRelevant})
            if ((now ^ noted.flagsBefore) & property->ownBit)
                announceSubtree(noted.node.get(), *property, changed);
    }
    noted_.clear();
}

// Walks down from a node whose own state changed, comparing each node's
// state before and after. Below a node whose state did not change nothing
// can have changed through it, so the walk stops there.
void MDGInheritedStates::announceSubtree(IXMLDOMNode* top, const Property& property, MDGNodeSet& changed)
{
    struct Step {
        ComPtr<IXMLDOMNode> node;
        bool parentBefore;
        bool parentAfter;
    };
    std::vector<Step> stack{
        {ComPtr<IXMLDOMNode>(top), stateAbove(top, property, true), stateAbove(top, property, false)}};
    while (!stack.empty()) {
        Step step = std::move(stack.back());
        stack.pop_back();
        ComPtr<IUnknown> identity = IdentityOf(step.node);
        bool before = Combine(property, step.parentBefore, ownState(identity.get(), property, true));
        bool after = Combine(property, step.parentAfter, ownState(identity.get(), property, false));
        // Example for readonly: the parent is false before and after, and the own bit goes from
        // false to true, giving before false and after true. The node is announced, and its
        // children start from parent false/true. A child that is readonly on its own is true both
        // times, so its subtree is skipped.
        if (before == after) continue;
        states_.add(identity, property.dispatchBit);
        AddNode(changed, identity);
        for (auto& child : MDGNodeTree::InheritorsOf(step.node.get()))
            stack.push_back({std::move(child), before, after});
    }
}

}  // namespace mdg
