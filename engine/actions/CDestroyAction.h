#pragma once
#include "engine/actions/CXFormsActionElement.h"
#include "engine/actions/IXFormsActionKinds.h"
#include "engine/framework/ElementClassIds.h"
#include "platform/xml/dom/IXMLDOMNode.h"

// destroy: removes the bound node (an element, attribute, CDATA section,
// processing instruction or comment) from its parent.
class CDestroyAction : public CXFormsActionElement<CDestroyAction, IXFormsDestroyAction> {
public:
    HRESULT Perform(IDOMEventObject* event);

private:
    ComPtr<IXMLDOMNode> Remove(IXFormsModel* owner, IXMLDOMNode* node);
};
