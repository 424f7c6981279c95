#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CListBoxRender.h"

// The list box of select: the chosen options' items make the value; none
// chosen empties it.
class CCompactSelectMany : public CListBoxRender {
protected:
    const char* ListHtml() const override { return "<select multiple=\"multiple\"></select>"; }
    void Choose(const std::vector<ComPtr<IHTMLElement>>& chosen) override;
};
