#pragma once
#include <cstdint>
#include <string>

#include "engine/controls/IXFormsRepeat.h"
#include "engine/controls/ItemRenderPass.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// The repeat element: its content, taken at content ready, is the
// prototype of the items it generates, one per node of its "nodeset" (or
// of the bind its "bind" names). Its current item is kept by an index
// object of the model under the repeat's id ("index()" reads it); the
// repeat applies "startindex" at the first render and keeps the index on
// an item as its node-set grows and shrinks.
class CRepeat : public CXFormsContextElement<CRepeat, IXFormsRepeat>, public ItemRenderPass {
public:
    static const Table& Members();

    // IXFormsAbstractRepeater
    HRESULT HasPrototype(VARIANT_BOOL* has) override;
    HRESULT GetPrototype(BStr* prototype) override;
    HRESULT ChildRendered() override { return ItemRenderPass::ChildRendered(); }

    // IXFormsRepeat
    HRESULT GetIndexObject(IXFormsIndex** index) override;
    HRESULT AdjustIndexAfterInsert(IUnknown* node, VARIANT_BOOL* skipChildren) override;
    HRESULT AdjustIndexBeforeDelete(IUnknown* node, VARIANT_BOOL* skipChildren) override;

    // The element base's operations as the repeat does them: it carries no
    // state tokens, and a refresh of its binding is the render pass.
    HRESULT Refresh() override;
    HRESULT IsBound(VARIANT_BOOL* bound) override;
    HRESULT DynamicChange() override;
    HRESULT StaticChange() override;

protected:
    HRESULT OnContentReady() override;
    HRESULT OnDetach() override;

    bool EvaluateNodeset(ComPtr<IXMLDOMNodeList>* list) override;
    void BeforeNodesetChange(IXMLDOMNodeList* oldList, IXMLDOMNodeList* newList) override;
    void OpenItemTag(std::string& html) override { html += "<xforms:repeat-item>"; }
    void CloseItemTag(std::string& html) override { html += "</xforms:repeat-item>"; }
    void OnItemBound(std::uint32_t position, IXFormsGeneratedItem* item) override;
    void OnItemRemoved(std::uint32_t position, IXFormsGeneratedItem* item) override;
    void AfterRender() override;

private:
    bool EnsureIndexObject();
    HRESULT Render();

    std::string prototype_;
    bool hasPrototype_ = false;
    ComPtr<IUnknown> compiledNodeset_;
    ComPtr<IXFormsIndex> index_;
    bool initialSelectionPending_ = false;
    std::int32_t startIndex_ = 0;
};
