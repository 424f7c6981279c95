#pragma once
#include <cstdint>

#include "engine/framework/IXFormsElement.h"
#include "platform/com/Variant.h"

// An element that binds to instance data and gives the elements inside it
// their evaluation context: a node, the size of the node-set it came from and
// its position there (from 0).
struct IXFormsEvaluationContext : IXFormsElement {
    static constexpr IID iid{0x0f008fca, 0x897b, 0x445f, {0x88, 0xda, 0xf2, 0x52, 0x70, 0x05, 0x8e, 0x4e}};
    using Base = IXFormsElement;

    // Compiles through the model, with the element's namespace declarations.
    virtual HRESULT CompileExpression(const BStr& expression, std::int32_t type, IUnknown** compiled) = 0;
    // Evaluates in the element's stored context.
    virtual HRESULT EvalExpression(IUnknown* expression, Variant* value) = 0;
    virtual HRESULT GetParentEvaluationContext(IXFormsEvaluationContext** context) = 0;
    // The context the element's children evaluate in: itself when bound.
    virtual HRESULT GetEvaluationContext(IXFormsEvaluationContext** context) = 0;
    // Resolves the binding again; S_OK only when the context changed.
    virtual HRESULT UpdateEvaluationContext() = 0;
    // Evaluates a child's expression here and records what it read under
    // the child's cookie.
    virtual HRESULT UpdateUIExpression(std::uint32_t cookie, std::int16_t type, IUnknown* expression,
                                       Variant* value) = 0;
    virtual HRESULT IsBound(VARIANT_BOOL* bound) = 0;
    // The model item property events of the bound node.
    virtual HRESULT DispatchEvents() = 0;
    // The bound value or its properties may have changed.
    virtual HRESULT StaticChange() = 0;
    // The binding may have changed.
    virtual HRESULT DynamicChange() = 0;
    virtual HRESULT get_staticFlag(VARIANT_BOOL* flag) = 0;
    virtual HRESULT put_staticFlag(VARIANT_BOOL flag) = 0;
    virtual HRESULT get_dynamicFlag(VARIANT_BOOL* flag) = 0;
    virtual HRESULT put_dynamicFlag(VARIANT_BOOL flag) = 0;
    virtual HRESULT get_descendentDependent(VARIANT_BOOL* dependent) = 0;
    virtual HRESULT get_UICookie(std::uint32_t* cookie) = 0;
    virtual HRESULT get_compiledExpression(IUnknown** expression) = 0;
    virtual HRESULT put_compiledExpression(IUnknown* expression) = 0;
    virtual HRESULT isReadonly(VARIANT_BOOL* readonly) = 0;
    virtual HRESULT isRelevant(VARIANT_BOOL* relevant) = 0;
    virtual HRESULT isRequired(VARIANT_BOOL* required) = 0;
    virtual HRESULT isValid(VARIANT_BOOL* valid) = 0;
    virtual HRESULT getValue(Variant* value) = 0;
    virtual HRESULT setValue(const Variant& value) = 0;
    // E_FAIL when there is no context node.
    virtual HRESULT get_contextNode(IUnknown** node) = 0;
    virtual HRESULT get_contextsize(std::uint32_t* size) = 0;
    virtual HRESULT get_contextPosition(std::uint32_t* position) = 0;

protected:
    ~IXFormsEvaluationContext() = default;
};
