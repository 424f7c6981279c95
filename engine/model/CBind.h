#pragma once
#include <vector>

#include "engine/framework/CXFormsContextElement.h"
#include "engine/model/IXFormsBind.h"
#include "platform/com/Guid.h"

struct IMDGraph;
struct IVQXPathNSResolver;
struct IXFormsSchemaCache;
struct IXMLDOMNode;

inline constexpr CLSID CLSID_Bind{
    0x8f31c2a4, 0x1d6b, 0x4e90, {0xa7, 0x5c, 0x3b, 0x02, 0xe9, 0x6d, 0x14, 0x7f}};
inline constexpr const char* kBindProgId = "formcore.Bind";

// The bind element: selects instance nodes with "nodeset" (relative to each
// node of its parent bind when nested) and enters its model item
// properties for each of them into the model's dependency graph, which
// evaluates them. It keeps the nodes it selected, so that an element naming
// it with "bind" takes its node from them.
class CBind : public CXFormsContextElement<CBind, IXFormsBind> {
public:
    static const Table& Members();

    // IXFormsBind
    HRESULT AttachBind() override;
    HRESULT DetachBind() override;
    HRESULT get_nodelist(IDispatch** nodes) override;
    HRESULT GetNodesetExpr(IDispatch** expression) override { return Expression(kNodeset, expression); }
    HRESULT GetCalculateExpr(IDispatch** expression) override { return Expression(kCalculate, expression); }
    HRESULT GetReadonlyExpr(IDispatch** expression) override { return Expression(kReadonly, expression); }
    HRESULT GetRelevantExpr(IDispatch** expression) override { return Expression(kRelevant, expression); }
    HRESULT GetConstraintExpr(IDispatch** expression) override { return Expression(kConstraint, expression); }
    HRESULT GetRequiredExpr(IDispatch** expression) override { return Expression(kRequired, expression); }

    // A bind is always bound: the elements inside it (nested binds)
    // evaluate in the context of the node it is processing.
    HRESULT IsBound(VARIANT_BOOL* bound) override;
    HRESULT GetEvaluationContext(IXFormsEvaluationContext** context) override;
    // A bind shows nothing: the model's refresh passes over it.
    HRESULT UpdateEvaluationContext() override { return E_FAIL; }
    HRESULT StaticChange() override { return S_OK; }
    HRESULT DynamicChange() override { return S_OK; }

private:
    enum Property { kNodeset, kReadonly, kCalculate, kRequired, kRelevant, kConstraint, kPropertyCount };

    void CompileBindExpressions();
    HRESULT Expression(Property property, IDispatch** expression);
    void RegisterProperties(IMDGraph* graph, IVQXPathNSResolver* resolver, IXFormsSchemaCache* schemas);
    void Hold(IXMLDOMNode* node);
    std::vector<ComPtr<IXFormsBind>> NestedBinds();

    ComPtr<IUnknown> expressions_[kPropertyCount];
    std::vector<ComPtr<IXMLDOMNode>> heldNodes_;
    bool compiled_ = false;
};
