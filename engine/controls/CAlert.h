#pragma once
#include "engine/controls/IXFormsAlert.h"
#include "engine/framework/CXFormsContextElement.h"
#include "engine/framework/ElementClassIds.h"

// The alert element: its control shows it (" vq-visible") while invalid and
// hides it (" vq-hidden") while valid; its own binding only gives it the
// state tokens of its node.
class CAlert : public CXFormsContextElement<CAlert, IXFormsAlert> {
public:
    static const Table& Members();
};
