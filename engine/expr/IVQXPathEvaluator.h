/*
 * Declares the expression compiler together with the class identity and name it is created under.
 * createExpression and createAnalyzer compile text into an expression or into an analyzer that
 * also reports dependencies. Both ask the resolver for prefixes and extension objects. evaluate
 * compiles and runs the text in a single call.
 */
#pragma once
#include "engine/expr/IVQXPathAnalyzer.h"
#include "engine/expr/IVQXPathNSResolver.h"
#include "engine/expr/VQXPathResultType.h"

// Compiles expressions ("vqmdg.VQXPathEvaluator"). A compilation fails with
// E_FAIL and error information when the expression is not valid.
struct IVQXPathEvaluator : IUnknown {
    static constexpr IID iid{0xa8d96cee, 0x4423, 0x4238, {0x88, 0x22, 0xb0, 0x72, 0xb0, 0xda, 0xb2, 0x82}};
    using Base = IUnknown;

    virtual HRESULT createExpression(const BStr& expression, IVQXPathNSResolver* resolver,
                                     VQXPathResultType type, IVQXPathExpression** compiled) = 0;
    virtual HRESULT createAnalyzer(const BStr& expression, IVQXPathNSResolver* resolver,
                                   VQXPathResultType type, IVQXPathAnalyzer** compiled) = 0;
    // createExpression, then evaluate.
    virtual HRESULT evaluate(const BStr& expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                             long contextPosition, long contextSize, VQXPathResultType type,
                             Variant* result) = 0;

protected:
    // Protected and non-virtual, so the interface cannot be deleted through this pointer and its
    // lifetime goes through the reference count.
    ~IVQXPathEvaluator() = default;
};

inline constexpr CLSID CLSID_VQXPathEvaluator{
    0xd4136f24, 0x38bf, 0x47a8, {0x97, 0x8c, 0xad, 0x5e, 0xd4, 0x27, 0x40, 0x8b}};
inline constexpr const char* kVQXPathEvaluatorProgId = "vqmdg.VQXPathEvaluator";
