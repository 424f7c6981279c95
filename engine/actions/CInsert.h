#pragma once
#include "engine/actions/CXFormsActionElement.h"
#include "engine/actions/IXFormsActionKinds.h"
#include "engine/framework/ElementClassIds.h"
#include "platform/xml/dom/IXMLDOMNode.h"

// insert: adds a copy of the prototype (the last node of the node-set when
// first seen) before or after the node at "at" of the node-set.
class CInsert : public CXFormsActionElement<CInsert, IXFormsInsert> {
public:
    HRESULT Perform(IDOMEventObject* event);

    // The model's refresh reaches the element: the prototype is taken then,
    // the first time the node-set has a node.
    HRESULT DynamicChange() override;

protected:
    bool boundByContextNode() const override { return true; }

private:
    void CapturePrototype();

    ComPtr<IUnknown> compiledNodeset_;
    ComPtr<IUnknown> compiledAt_;
    ComPtr<IXMLDOMNode> prototype_;
};
