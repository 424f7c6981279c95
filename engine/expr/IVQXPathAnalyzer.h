#pragma once
#include "engine/expr/IVQXPathExpression.h"
#include "platform/com/IEnumUnknown.h"

// A compiled expression that can also report the nodes it depends on: the
// nodes reached by its paths (exprsteps), those reached inside predicates
// (predicates), and both (all), each set ordered by node identity.
struct IVQXPathAnalyzer : IVQXPathExpression {
    static constexpr IID iid{0x62bbcf03, 0x737e, 0x4dd0, {0x87, 0x2e, 0xfd, 0x45, 0xe7, 0xcc, 0x6a, 0x05}};
    using Base = IVQXPathExpression;

    // Evaluates and collects the dependency sets afresh.
    virtual HRESULT analyze(IUnknown* contextNode, long contextPosition, long contextSize,
                            Variant* result) = 0;
    virtual HRESULT releaseResult() = 0;
    // Enumerators over a snapshot of each set.
    virtual HRESULT get_predicates(IEnumUnknown** nodes) = 0;
    virtual HRESULT get_exprsteps(IEnumUnknown** nodes) = 0;
    virtual HRESULT get_all(IEnumUnknown** nodes) = 0;
    // True when the expression calls index().
    virtual HRESULT get_indexUsage(VARIANT_BOOL* usesIndex) = 0;
    // True when the expression calls now().
    virtual HRESULT get_functionUsage(VARIANT_BOOL* usesNow) = 0;
    // The compiled stylesheet document.
    virtual HRESULT get_stylesheet(IDispatch** stylesheet) = 0;

protected:
    ~IVQXPathAnalyzer() = default;
};
