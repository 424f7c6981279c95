#pragma once
#include <cstdint>

#include "platform/com/IDispatch.h"

struct IXFormsRepeatItem;

// The current item of one repeat (by id) of a model: what index() reports
// and what setindex moves.
struct IXFormsIndex : IDispatch {
    static constexpr IID iid{0xb5a2e0c4, 0x6d3f, 0x4a1e, {0x9c, 0x27, 0x51, 0x0e, 0x8b, 0x34, 0xf6, 0x19}};
    using Base = IDispatch;

    virtual HRESULT SelectRepeatItem(IXFormsRepeatItem* item) = 0;
    virtual HRESULT SetIndexByItem(IXFormsRepeatItem* item) = 0;
    virtual HRESULT SetIndexByIndex(std::int32_t index, VARIANT_BOOL adjustChildren) = 0;
    // From 1; 0 when the repeat has no current item.
    virtual HRESULT GetIndex(std::int32_t* index) = 0;
    virtual HRESULT GetRepeatItem(IXFormsRepeatItem** item) = 0;
    virtual HRESULT ReleaseRepeat() = 0;

protected:
    ~IXFormsIndex() = default;
};
