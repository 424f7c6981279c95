#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsHelp.h"
#include "engine/framework/ElementClassIds.h"

// The help element: a control with no renderer; the default style sheet
// hides it.
class CXFormsHelp : public CControlElement<CXFormsHelp, IXFormsHelp> {
public:
    static const Table& Members();
};
