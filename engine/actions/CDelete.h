/*
 * Declares the delete action, which is bound by its context node and keeps its compiled node-set
 * and "at" expressions in two members.
 */
#pragma once
#include "engine/actions/CXFormsActionElement.h"
#include "engine/actions/IXFormsActionKinds.h"
#include "engine/framework/ElementClassIds.h"

// delete: removes the node at "at" of the node-set.
class CDelete : public CXFormsActionElement<CDelete, IXFormsDelete> {
public:
    HRESULT Perform(IDOMEventObject* event);

protected:
    bool boundByContextNode() const override { return true; }

private:
    void RemoveSelectedNode(IXFormsEvaluationContext* context);

    ComPtr<IUnknown> compiledNodeset_;
    ComPtr<IUnknown> compiledAt_;
};
