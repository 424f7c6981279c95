#pragma once
#include <string>

#include "engine/controls/IXFormsRepeat.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

struct IXFormsModel;

// The index of one repeat of a model: its current item and that item's
// position from 1 (0 without one). The model keeps one per repeat id and
// the object points back at the model without a reference. The current
// item carries " vq-repeat-index".
class CIndex : public ComObject<DispatchObject<CIndex, IXFormsIndex>> {
public:
    CIndex(IXFormsModel* model, std::string repeatId);

    static const DispatchTable<CIndex>& Members();

    HRESULT SelectRepeatItem(IXFormsRepeatItem* item) override;
    HRESULT SetIndexByItem(IXFormsRepeatItem* item) override;
    HRESULT SetIndexByIndex(std::int32_t index, VARIANT_BOOL adjustChildren) override;
    HRESULT GetIndex(std::int32_t* index) override;
    HRESULT GetRepeatItem(IXFormsRepeatItem** item) override;
    HRESULT ReleaseRepeat() override;

    // The model is going away: the object no longer reaches it.
    void ForgetModel() { model_ = nullptr; }

private:
    void Defer(bool open);

    IXFormsModel* model_;
    std::string repeatId_;
    ComPtr<IXFormsRepeatItem> current_;
    std::int32_t index_ = 0;
};
