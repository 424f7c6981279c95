#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsTextArea.h"
#include "engine/framework/ElementClassIds.h"

// The textarea element: a control drawn as a multi-line text field.
class CTextArea : public CControlElement<CTextArea, IXFormsTextArea> {
public:
    static const Table& Members();
};
