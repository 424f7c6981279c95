#pragma once
#include "engine/framework/IXFormsEvaluationContext.h"

// The bind element: model item properties for the nodes it selects, and the
// node list that elements naming it with "bind" take their node from.
struct IXFormsBind : IXFormsEvaluationContext {
    static constexpr IID iid{0x3c2107aa, 0xf1bd, 0x4e59, {0x92, 0xe4, 0x44, 0x3a, 0xc1, 0x03, 0x22, 0xf3}};
    using Base = IXFormsEvaluationContext;

    // Enters its properties, and its nested binds', into the model's graph.
    virtual HRESULT AttachBind() = 0;
    virtual HRESULT DetachBind() = 0;
    // S_OK with null when the bind holds no node list.
    virtual HRESULT get_nodelist(IDispatch** nodes) = 0;
    // The compiled expression of each attribute; S_FALSE, with nothing
    // written, when the attribute is absent or did not compile.
    virtual HRESULT GetNodesetExpr(IDispatch** expression) = 0;
    virtual HRESULT GetCalculateExpr(IDispatch** expression) = 0;
    virtual HRESULT GetReadonlyExpr(IDispatch** expression) = 0;
    virtual HRESULT GetRelevantExpr(IDispatch** expression) = 0;
    virtual HRESULT GetConstraintExpr(IDispatch** expression) = 0;
    virtual HRESULT GetRequiredExpr(IDispatch** expression) = 0;

protected:
    ~IXFormsBind() = default;
};
