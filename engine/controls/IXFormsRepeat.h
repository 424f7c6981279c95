#pragma once
#include <cstdint>

#include "engine/controls/IXFormsGeneratedItem.h"
#include "engine/controls/IXFormsIndex.h"
#include "engine/framework/IXFormsEvaluationContext.h"

// An element that generates one item per node of a node-set from a
// prototype of HTML it took from its own content (repeat, itemset).
struct IXFormsAbstractRepeater : IXFormsEvaluationContext {
    static constexpr IID iid{0x3c1d7e52, 0x0b84, 0x4f6a, {0x8e, 0x1f, 0x27, 0x9a, 0x63, 0xd4, 0x05, 0xb8}};
    using Base = IXFormsEvaluationContext;

    virtual HRESULT HasPrototype(VARIANT_BOOL* has) = 0;
    // A copy of the prototype.
    virtual HRESULT GetPrototype(BStr* prototype) = 0;
    // A generated item reports that it has filled itself.
    virtual HRESULT ChildRendered() = 0;

protected:
    ~IXFormsAbstractRepeater() = default;
};

// The repeat element: its index object, and the index adjustments the
// insert and delete actions ask of every repeat of their model.
struct IXFormsRepeat : IXFormsAbstractRepeater {
    static constexpr IID iid{0x9d40b6a1, 0x52ce, 0x4b17, {0xa3, 0x88, 0x6e, 0x01, 0xf2, 0x7c, 0x94, 0x3d}};
    using Base = IXFormsAbstractRepeater;

    virtual HRESULT GetIndexObject(IXFormsIndex** index) = 0;
    // After a node was inserted: the item of the first node that is the
    // inserted one or lies inside it becomes current.
    virtual HRESULT AdjustIndexAfterInsert(IUnknown* node, VARIANT_BOOL* skipChildren) = 0;
    // Before a node is deleted: when it is the last node, the index moves
    // back so that it still names an item after the deletion.
    virtual HRESULT AdjustIndexBeforeDelete(IUnknown* node, VARIANT_BOOL* skipChildren) = 0;

protected:
    ~IXFormsRepeat() = default;
};

// One generated item of a repeat: the evaluation context of the controls
// inside it is its node. Its SetContext answers S_OK when the node,
// position or size changed after the item was ready; its element carries
// the index class token.
struct IXFormsRepeatItem : IXFormsGeneratedItem {
    static constexpr IID iid{0x61e2c3f8, 0xd7a0, 0x4c55, {0x9b, 0x4e, 0x10, 0x8d, 0x3a, 0x27, 0xe6, 0xc2}};
    using Base = IXFormsGeneratedItem;

    // The position counted from 0, or -1 without a node.
    virtual HRESULT GetRepeatItemPosition(std::int32_t* position) = 0;

protected:
    ~IXFormsRepeatItem() = default;
};
