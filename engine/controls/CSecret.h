#pragma once
#include "engine/controls/CControlElement.h"
#include "engine/controls/IXFormsSecret.h"
#include "engine/framework/ElementClassIds.h"

// The secret element: a control drawn as a password field.
class CSecret : public CControlElement<CSecret, IXFormsSecret> {
public:
    static const Table& Members();
};
