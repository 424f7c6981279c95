#pragma once
#include <string>

#include "engine/controls/IXFormsSelectItemset.h"
#include "engine/controls/ItemRenderPass.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// The itemset element: like a repeat, it takes its content at content
// ready as the prototype and generates one item of its selection control
// ("<xforms:item>") per node of its "nodeset" (or of the bind its "bind"
// names), each bound to its node. The items fill themselves later and report
// back; once none is left to report, the itemset places a select-end marker
// right after itself, whose document ready has the control redraw its list.
class CSelectItemset : public CXFormsContextElement<CSelectItemset, IXFormsSelectItemset>,
                       public ItemRenderPass {
public:
    static const Table& Members();

    // IXFormsAbstractRepeater
    HRESULT HasPrototype(VARIANT_BOOL* has) override;
    HRESULT GetPrototype(BStr* prototype) override;
    HRESULT ChildRendered() override { return ItemRenderPass::ChildRendered(); }

    // The itemset carries no state tokens; a refresh of its binding is the
    // render pass.
    HRESULT Refresh() override;
    HRESULT IsBound(VARIANT_BOOL* bound) override;
    HRESULT DynamicChange() override;
    HRESULT StaticChange() override;

protected:
    HRESULT OnContentReady() override;
    HRESULT OnDetach() override;

    bool EvaluateNodeset(ComPtr<IXMLDOMNodeList>* list) override;
    void OpenItemTag(std::string& html) override { html += "<xforms:item>"; }
    void CloseItemTag(std::string& html) override { html += "</xforms:item>"; }
    void OnAllItemsRendered() override;

private:
    HRESULT Render();

    std::string prototype_;
    bool hasPrototype_ = false;
    ComPtr<IUnknown> compiledNodeset_;
};
