#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsRange.h"
#include "engine/framework/ElementClassIds.h"

// The range element: a control drawn as a text field; its "start", "end"
// and "step" attributes are not read.
class CRange : public CControlElement<CRange, IXFormsRange> {
public:
    static const Table& Members();
};
