#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsInput.h"
#include "engine/framework/ElementClassIds.h"

// The input element: a control whose renderer the model chooses by
// appearance and datatype (a text field, or a check box for a boolean).
class CInput : public CControlElement<CInput, IXFormsInput> {
public:
    static const Table& Members();
};
