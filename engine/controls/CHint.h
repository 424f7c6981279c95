#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsHint.h"
#include "engine/framework/ElementClassIds.h"

// The hint element: its text content becomes the tooltip of its parent
// control's render value element. It has no renderer and shows no state.
class CHint : public CControlElement<CHint, IXFormsHint> {
public:
    static const Table& Members();

    HRESULT StaticChange() override;
    // An unbound hint's text comes from its content, so changes inside it
    // must reach it.
    HRESULT get_descendentDependent(VARIANT_BOOL* dependent) override;
};
