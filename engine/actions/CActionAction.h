#pragma once
#include "engine/actions/CXFormsActionElement.h"
#include "engine/actions/IXFormsActionKinds.h"
#include "engine/framework/ElementClassIds.h"

// The action element: runs its child actions in document order, each
// through its own event handling, so that their "if", "while", "iterate"
// and XML Events attributes count. A failing child does not stop the rest.
class CActionAction : public CXFormsActionElement<CActionAction, IXFormsActionAction> {
public:
    HRESULT Perform(IDOMEventObject* event);
};
