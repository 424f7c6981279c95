#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CListBoxRender.h"

// The list box of select1: choosing an option makes its item the value.
class CCompactSelectOne : public CListBoxRender {
protected:
    const char* ListHtml() const override { return "<select></select>"; }
    void Choose(const std::vector<ComPtr<IHTMLElement>>& chosen) override;
};
