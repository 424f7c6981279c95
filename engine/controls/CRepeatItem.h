#pragma once
#include <string>

#include "engine/controls/CRepeatItemFocusSink.h"
#include "engine/controls/IXFormsRepeat.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// One generated item of a repeat (or of another repeater): its repeat gives
// it a node, its position in the node-set (from 0) and the node-set's size;
// the elements inside it evaluate relative to that node. At document ready
// it fills itself with its repeater's prototype. It carries the state
// tokens of its node besides " vq-repeat-item". When the focus moves into a
// control of the item, the item becomes its repeat's current item.
class CRepeatItem : public CXFormsContextElement<CRepeatItem, IXFormsRepeatItem> {
public:
    static const Table& Members();

    // IXFormsGeneratedItem
    HRESULT SetContext(IXMLDOMNode* node, std::uint32_t position, std::uint32_t size) override;
    HRESULT GetItemElement(IHTMLElement** element) override;
    HRESULT IsFilled(VARIANT_BOOL* filled) override;
    // IXFormsRepeatItem
    HRESULT GetRepeatItemPosition(std::int32_t* position) override;

    // The item's context comes from its repeat, never from attributes.
    HRESULT IsBound(VARIANT_BOOL* bound) override;
    HRESULT UpdateEvaluationContext() override;
    HRESULT DynamicChange() override;
    HRESULT PreRelease() override;

    // The element that took the focus lies in the item's element: when the
    // item is the nearest repeat item around it, the item becomes current
    // (and with it the items that enclose it in their repeats).
    void OnFocusIn(IHTMLElement* focused);

protected:
    HRESULT OnDocumentReady() override;
    HRESULT OnDetach() override;
    bool ApplyStateClasses(std::string& classes) const override;

private:
    void RegisterNode();
    void StopListening();

    bool rendered_ = false;
    bool filled_ = false;
    ComPtr<CRepeatItemFocusSink> focusSink_;
};
