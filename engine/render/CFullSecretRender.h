#pragma once
#include "engine/controls/RendererClassIds.h"
#include "engine/render/CFullInputRender.h"

// A password field: the text field with its typing hidden.
class CFullSecretRender : public CFullInputRender {
protected:
    const char* WidgetHtml() const override;
};
