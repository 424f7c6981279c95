#pragma once
#include <string>

#include "engine/controls/IXFormsRepeat.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// One generated item of a repeat (or of another repeater): its repeat gives
// it a node, its position in the node-set (from 0) and the node-set's size;
// the elements inside it evaluate relative to that node. At document ready
// it fills itself with its repeater's prototype. It carries the state
// tokens of its node besides " vq-repeat-item".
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

protected:
    HRESULT OnDocumentReady() override;
    bool ApplyStateClasses(std::string& classes) const override;

private:
    void RegisterNode();

    bool rendered_ = false;
    bool filled_ = false;
};
