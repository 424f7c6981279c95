#pragma once
#include "engine/expr/IVQXPathEvaluator.h"
#include "engine/expr/IXFormsSchemaCache.h"
#include "platform/com/IEnumUnknown.h"

// The master dependency graph of one model: which model item properties
// (MIPs) apply to each instance node, which nodes each MIP reads, the order
// in which they are computed, and the state word of every node.
//
// Nodes are identified by their canonical IUnknown. The is... and
// shouldDispatch... queries take the node and answer S_OK with VARIANT_TRUE
// or VARIANT_FALSE.
struct IMDGraph : IDispatch {
    static constexpr IID iid{0x5c0f8a31, 0x2b7d, 0x4e6a, {0x9d, 0x14, 0x3a, 0x77, 0xc2, 0x10, 0x8e, 0x41}};
    using Base = IDispatch;

    // One-off evaluation through the graph's evaluator. resultType 0 any,
    // 1 string, 2 number, 3 boolean, 4 node-set; other values E_INVALIDARG.
    virtual HRESULT evaluate(const BStr& expression, IUnknown* contextNode, int resultType,
                             IVQXPathNSResolver* namespaceContext, int contextSize, int contextPosition,
                             Variant* result) = 0;
    // Adds a MIP of one kind to a node. The expression is an analyzer; the
    // nodes it reads become its dependencies. A second MIP of the same kind on
    // one node fails with E_FAIL ("A node can only have the type of MIP
    // applied once") and the first one stays.
    virtual HRESULT insertCalculate(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                                    int contextPosition, int contextSize) = 0;
    virtual HRESULT insertReadonly(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                                   int contextPosition, int contextSize) = 0;
    virtual HRESULT insertConstraint(IUnknown* expression, IVQXPathNSResolver* resolver,
                                     IUnknown* contextNode, int contextPosition, int contextSize) = 0;
    virtual HRESULT insertRequired(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                                   int contextPosition, int contextSize) = 0;
    virtual HRESULT insertRelevant(IUnknown* expression, IVQXPathNSResolver* resolver, IUnknown* contextNode,
                                   int contextPosition, int contextSize) = 0;
    // Marks a node as changed: what depends on it is recomputed by the next
    // recalculate. While a recalculation runs, the mark waits for the next one.
    virtual HRESULT markNodeAsChanged(IUnknown* contextNode) = 0;
    // Orders the MIPs. A cycle fails with E_FAIL ("There are loops in the
    // master dependency graph"); get_loops then names the MIPs on it.
    virtual HRESULT rebuild() = 0;
    // Recomputes what the marked nodes reach, in dependency order, and hands
    // out the nodes whose value or state changed. When an expression fails to
    // evaluate, the node keeps its value and state, the rest is still
    // computed, and the result is MDG_E_COMPUTEFAILED with error information
    // naming each failed expression; changedNodes is filled all the same.
    virtual HRESULT recalculate(IEnumUnknown** changedNodes) = 0;
    // Forgets every MIP; node states stay.
    virtual HRESULT clear() = 0;
    virtual HRESULT clearDispatchFlags() = 0;
    // Writes a node's value (a string). S_FALSE when the node is readonly or
    // already has that value.
    virtual HRESULT setNodeValue(IUnknown* contextNode, const Variant& value) = 0;
    // setNodeValue, and markNodeAsChanged when the value was written.
    virtual HRESULT setNodeValueAndMark(IUnknown* contextNode, const Variant& value) = 0;
    virtual HRESULT getNodeValue(IUnknown* contextNode, Variant* value) = 0;
    // The node's constraint holds and its value fits its datatype.
    virtual HRESULT isValid(IUnknown* contextNode, VARIANT_BOOL* valid) = 0;
    virtual HRESULT shouldDispatchValid(IUnknown* contextNode, VARIANT_BOOL* dispatch) = 0;
    // Readonly when the node or one of its ancestors is.
    virtual HRESULT isReadonly(IUnknown* contextNode, VARIANT_BOOL* readonly) = 0;
    virtual HRESULT shouldDispatchReadonly(IUnknown* contextNode, VARIANT_BOOL* dispatch) = 0;
    // Relevant when the node and all its ancestors are.
    virtual HRESULT isRelevant(IUnknown* contextNode, VARIANT_BOOL* relevant) = 0;
    virtual HRESULT shouldDispatchRelevant(IUnknown* contextNode, VARIANT_BOOL* dispatch) = 0;
    virtual HRESULT isRequired(IUnknown* contextNode, VARIANT_BOOL* required) = 0;
    virtual HRESULT shouldDispatchRequired(IUnknown* contextNode, VARIANT_BOOL* dispatch) = 0;
    virtual HRESULT shouldDispatchValueChanged(IUnknown* contextNode, VARIANT_BOOL* dispatch) = 0;
    virtual HRESULT hasCalculate(IUnknown* contextNode, VARIANT_BOOL* has) = 0;
    // A copy of the instance without its non-relevant nodes, for submission.
    // E_FAIL and null when a node to be submitted is invalid or required but
    // empty.
    virtual HRESULT pruneInstance(IUnknown* contextNode, const BStr& namespaceDecls,
                                  IUnknown** prunedInstance) = 0;
    // S_FALSE and null when the datatype layer is not available.
    virtual HRESULT get_SchemaHandler(IXFormsSchemaCache** schemaCache) = 0;
    virtual HRESULT get_Evaluator(IVQXPathEvaluator** evaluator) = 0;
    // The MIPs on the cycles found by the last rebuild, "calculate of /a, ...";
    // "" when it found none.
    virtual HRESULT get_loops(BStr* description) = 0;
    // The graph in Graphviz form: one vertex per node and MIP, labelled with
    // the node's path and the MIP's kind, and an edge from each vertex to each
    // vertex that depends on it.
    virtual HRESULT get_graphviz(BStr* dot) = 0;

protected:
    ~IMDGraph() = default;
};

// recalculate computed everything it could, but some expression failed.
inline constexpr HRESULT MDG_E_COMPUTEFAILED = static_cast<HRESULT>(0x80040A01u);

inline constexpr CLSID CLSID_MDGraph{
    0x1e9b6d47, 0x83a2, 0x4c5f, {0xb1, 0x6e, 0x07, 0xd4, 0x9a, 0x3c, 0x52, 0xe8}};
inline constexpr const char* kMDGraphProgId = "MDGObject.MDGraph";
