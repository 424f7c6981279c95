#pragma once
#include "engine/actions/CXFormsActionElement.h"
#include "engine/actions/IXFormsActionKinds.h"
#include "engine/framework/ElementClassIds.h"
#include "platform/xml/dom/IXMLDOMNode.h"

// duplicate: copies the first node of "origin" (evaluated in the parent's
// context) into the bound node, before the first node of "before" when
// that is a child of the bound node, else at its end.
class CDuplicateAction : public CXFormsActionElement<CDuplicateAction, IXFormsDuplicateAction> {
public:
    HRESULT Perform(IDOMEventObject* event);

private:
    static bool Place(IXMLDOMNode* parent, IXMLDOMNode* copy, IXMLDOMNode* before);
    static ComPtr<IXMLDOMNode> FirstNodeOf(const Variant& value);

    ComPtr<IUnknown> compiledOrigin_;
    ComPtr<IUnknown> compiledBefore_;
};
