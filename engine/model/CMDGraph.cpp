#include "engine/model/CMDGraph.h"

#include <optional>

#include "engine/model/LoopsInMDGException.h"
#include "engine/model/MDGInstancePruner.h"
#include "engine/model/MDGNodeFlags.h"
#include "engine/model/MDGNodePath.h"
#include "engine/model/MDGNodeTree.h"
#include "engine/model/MDGNodeValue.h"
#include "engine/model/MultipleMIPsException.h"
#include "platform/com/CEnumUnknown.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"

using mdg::MDGNodeTree;
using mdg::MDGVertex;
using mdg::MipKind;
namespace flags = mdg::node_flags;

namespace {

// Registers the class id under a versioned and an unversioned program id for the life of the
// module.
struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_MDGraph, {std::string(kMDGraphProgId) + ".1", kMDGraphProgId},
                              class_table::CreatorOf<CMDGraph>());
    }
    ~Registrar() { class_table::Unregister(CLSID_MDGraph); }
} registrar;

// Maps a script's integer code to an evaluator result type. For example, 4 gives
// ORDERED_NODE_SNAPSHOT_TYPE, and 5 gives nullopt, which evaluate reports as E_INVALIDARG.
std::optional<VQXPathResultType> ResultTypeOf(int resultType)
{
    switch (resultType) {
        case 0:
            return ANY_TYPE;
        case 1:
            return STRING_TYPE;
        case 2:
            return NUMBER_TYPE;
        case 3:
            return BOOLEAN_TYPE;
        case 4:
            return ORDERED_NODE_SNAPSHOT_TYPE;
        default:
            return std::nullopt;
    }
}

// A newline goes only between lines: {"a","b"} gives "a\nb", and an empty vector gives "".
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

CMDGraph::CMDGraph()
{
    // Without the datatype layer the graph still works: every node is untyped.
    CreateInstance(kXFormsSchemaCacheProgId, schemas_);
    // If the evaluator cannot be created, evaluate returns E_FAIL instead of using a null pointer.
    CreateInstance(kVQXPathEvaluatorProgId, evaluator_);
}

// busy_ is held by rebuild and recalculate; any guarded call made meanwhile fails with E_FAIL and
// a message in the error info.
HRESULT CMDGraph::refuseWhileBusy() const
{
    if (!busy_) return S_OK;
    return error_info::Fail(E_FAIL, "The master dependency graph cannot change while it is being computed");
}

HRESULT CMDGraph::evaluate(const BStr& expression, IUnknown* contextNode, int resultType,
                           IVQXPathNSResolver* namespaceContext, int contextSize, int contextPosition,
                           Variant* result)
{
    // The result is emptied first, so every failure path leaves it empty.
    if (!result) return E_POINTER;
    *result = Variant();
    auto type = ResultTypeOf(resultType);
    if (!type) return E_INVALIDARG;
    if (!evaluator_) return E_FAIL;
    // The evaluator takes the resolver before the node and the position before the size, unlike
    // this method's own argument order.
    return evaluator_->evaluate(expression, namespaceContext, contextNode, contextPosition, contextSize,
                                *type, result);
}

// The resolver argument is not used; each insert method differs only in the MIP kind it passes on.
HRESULT CMDGraph::insertCalculate(IUnknown* expression, IVQXPathNSResolver*, IUnknown* contextNode,
                                  int contextPosition, int contextSize)
{
    return insertMip(MipKind::Calculate, expression, contextNode, contextPosition, contextSize);
}

HRESULT CMDGraph::insertReadonly(IUnknown* expression, IVQXPathNSResolver*, IUnknown* contextNode,
                                 int contextPosition, int contextSize)
{
    return insertMip(MipKind::Readonly, expression, contextNode, contextPosition, contextSize);
}

HRESULT CMDGraph::insertConstraint(IUnknown* expression, IVQXPathNSResolver*, IUnknown* contextNode,
                                   int contextPosition, int contextSize)
{
    return insertMip(MipKind::Constraint, expression, contextNode, contextPosition, contextSize);
}

HRESULT CMDGraph::insertRequired(IUnknown* expression, IVQXPathNSResolver*, IUnknown* contextNode,
                                 int contextPosition, int contextSize)
{
    return insertMip(MipKind::Required, expression, contextNode, contextPosition, contextSize);
}

HRESULT CMDGraph::insertRelevant(IUnknown* expression, IVQXPathNSResolver*, IUnknown* contextNode,
                                 int contextPosition, int contextSize)
{
    return insertMip(MipKind::Relevant, expression, contextNode, contextPosition, contextSize);
}

// The analysis runs the expression once on its node; the nodes it reached
// are what the MIP depends on. A run that fails still reports what it reached.
HRESULT CMDGraph::insertMip(MipKind kind, IUnknown* expression, IUnknown* contextNode, int contextPosition,
                            int contextSize)
{
    if (HRESULT hr = refuseWhileBusy(); FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> node = MDGNodeTree::AsNode(contextNode);
    // The expression must support IVQXPathAnalyzer; a null expression or one without it gives
    // E_FAIL, as does a context that is not a node.
    auto analyzer =
        expression ? ComPtr<IUnknown>(expression).query<IVQXPathAnalyzer>() : ComPtr<IVQXPathAnalyzer>();
    if (!node || !analyzer) return E_FAIL;
    Variant ignored;
    // The analysis value itself is discarded; only the set of nodes read matters.
    HRESULT hr = analyzer->analyze(node.get(), contextPosition, contextSize, &ignored);
    if (FAILED(hr)) return hr;
    ComPtr<IEnumUnknown> reads;
    analyzer->get_all(reads.put());
    // The nodes read are copied out before releaseResult drops the analyzer's result.
    std::vector<ComPtr<IUnknown>> readNodes = ReadAll(reads.get());
    analyzer->releaseResult();
    try {
        data_.addMip(node.get(), IdentityOf(node).get(), kind, analyzer, contextPosition, contextSize,
                     readNodes);
    } catch (const mdg::MultipleMIPsException& error) {
        // A MultipleMIPsException from addMip becomes E_FAIL, with its message placed in the error
        // info.
        return error_info::Fail(E_FAIL, error.what());
    }
    return S_OK;
}

HRESULT CMDGraph::markNodeAsChanged(IUnknown* contextNode)
{
    ComPtr<IXMLDOMNode> node = MDGNodeTree::AsNode(contextNode);
    if (!node) return E_FAIL;
    ComPtr<IUnknown> identity = IdentityOf(node);
    // Every dispatch flag is set at once, so the next round of events reports every property of
    // the node.
    states_.add(identity, flags::kDispatchValueChanged | flags::kDispatchReadonly | flags::kDispatchValid |
                              flags::kDispatchRelevant | flags::kDispatchRequired | flags::kMarkedAsChanged);
    mdg::AddNode(marked_, identity);
    // The flags and marked_ are updated even while busy; only the marking of vertices waits.
    if (busy_) {
        deferredMarks_.push_back(node);
        return S_OK;
    }
    markVertices(node.get(), identity.get());
    return S_OK;
}

// The node's value and its validity are computed again by the next
// recalculation, the validity even when the node has no constraint.
void CMDGraph::markVertices(IXMLDOMNode* node, IUnknown* identity)
{
    // Marking dirty through findOrCreate means a node with no calculate still gets a vertex, whose
    // null expression makes computeCalculate do nothing.
    data_.markDirty(data_.findOrCreate(node, identity, MipKind::Calculate));
    MDGVertex* constraint = data_.find(identity, MipKind::Constraint);
    if (!constraint) {
        constraint = data_.findOrCreate(node, identity, MipKind::Constraint);
        // A new constraint vertex is appended to the order so that recalculate visits it without a
        // rebuild; its null expression makes computeConstraint set the node valid.
        data_.appendToOrder(constraint);
    }
    data_.markDirty(constraint);
}

void CMDGraph::applyDeferredMarks()
{
    std::vector<ComPtr<IXMLDOMNode>> deferred;
    // The member list is emptied before the loop, so it is clear once the deferred marks are
    // applied.
    deferred.swap(deferredMarks_);
    for (const auto& node : deferred) markVertices(node.get(), IdentityOf(node).get());
}

HRESULT CMDGraph::rebuild()
{
    if (HRESULT hr = refuseWhileBusy(); FAILED(hr)) return hr;
    BusyScope busy(busy_);
    states_.setRebuilt();
    // loops_ describes only the latest rebuild: it is empty after success and holds the MIPs on
    // loops after a LoopsInMDGException.
    loops_.clear();
    // States of removed nodes are dropped before the graph is rebuilt.
    dropStatesOfRemovedNodes();
    try {
        data_.rebuild();
    } catch (const mdg::LoopsInMDGException& error) {
        loops_ = error.mipsOnLoops();
        return error_info::Fail(E_FAIL, error.what());
    }
    return S_OK;
}

// A node taken out of its instance takes its state with it; should it come
// back, or should another node take its place, it starts afresh.
void CMDGraph::dropStatesOfRemovedNodes()
{
    // A state survives only while its node is still in a document.
    states_.keepOnly(
        [](IUnknown* identity) { return MDGNodeTree::IsInDocument(MDGNodeTree::AsNode(identity).get()); });
}

HRESULT CMDGraph::recalculate(IEnumUnknown** changedNodes)
{
    if (changedNodes) *changedNodes = nullptr;
    if (HRESULT hr = refuseWhileBusy(); FAILED(hr)) return hr;
    BusyScope busy(busy_);
    // The nodes marked since the last recalculation start the changed set. marked_ is cleared
    // explicitly because a moved-from container is left in an unspecified state.
    changed_ = std::move(marked_);
    marked_.clear();
    states_.startRecalculation();
    // The deferred marks are applied before the vertices are evaluated, so nodes marked during the
    // previous busy period are dirty in this pass.
    applyDeferredMarks();
    // Failures are cleared here, so each call reports only its own.
    computeFailures_.clear();
    data_.recalculate([this](MDGVertex& vertex) { compute(vertex); });
    // This runs after every vertex has been computed, so it sees each own-state change that
    // computeInherited noted.
    inherited_.announceChanges(changed_);
    if (changedNodes) {
        std::vector<ComPtr<IUnknown>> nodes;
        nodes.reserve(changed_.size());
        // changed_ pairs each identity with its node; the enumeration returns the nodes.
        for (const auto& [identity, node] : changed_) nodes.push_back(node);
        *changedNodes = ComPtr<IEnumUnknown>(MakeObject<CEnumUnknown>(std::move(nodes))).detach();
    }
    // A failure does not stop the pass. Every vertex is still computed, changedNodes is still
    // filled, and all messages come back as one MDG_E_COMPUTEFAILED, one line per failure.
    if (computeFailures_.empty()) return S_OK;
    return error_info::Fail(MDG_E_COMPUTEFAILED, Joined(computeFailures_));
}

void CMDGraph::compute(MDGVertex& vertex)
{
    ComPtr<IUnknown> identity = IdentityOf(vertex.node);
    switch (vertex.kind) {
        case MipKind::Calculate:
            computeCalculate(vertex, identity);
            break;
        case MipKind::Constraint:
            computeConstraint(vertex, identity);
            break;
        case MipKind::Readonly:
            computeInherited(vertex, identity, flags::kReadonly);
            break;
        case MipKind::Relevant:
            computeInherited(vertex, identity, flags::kRelevant);
            break;
        case MipKind::Required:
            computeRequired(vertex, identity);
            break;
    }
}

// A failed evaluation leaves the node and its state as they were and is
// reported with the expression, the node and the reason.
bool CMDGraph::evaluateVertex(MDGVertex& vertex, Variant& result)
{
    // Only S_OK counts as success, so S_FALSE from the expression is reported as a failure too.
    HRESULT hr =
        vertex.expression->evaluate(vertex.node.get(), vertex.contextPosition, vertex.contextSize, &result);
    if (hr == S_OK) return true;
    BStr text;
    vertex.expression->get_expression(&text);
    std::string reason = error_info::Take();
    // The message has the form: The <kind> "<expression>" of <node path> could not be computed:
    // <reason>. The reason part is omitted when the error info is empty.
    computeFailures_.push_back("The " + std::string(vertex.kindName()) + " \"" + text.str() + "\" of " +
                               mdg::MDGNodePath::Of(vertex.node.get()) + " could not be computed" +
                               (reason.empty() ? "" : ": " + reason));
    return false;
}

bool CMDGraph::evaluateBoolean(MDGVertex& vertex, bool& result)
{
    Variant value;
    if (!evaluateVertex(vertex, value)) return false;
    // Only a VT_BOOL true counts as true; a number 1 or the string "true" gives false.
    result = value.type() == VT_BOOL && value.asVariantBool() == VARIANT_TRUE;
    return true;
}

void CMDGraph::updateState(const ComPtr<IUnknown>& identity, std::uint32_t bit, bool on,
                           std::uint32_t dispatchBit)
{
    // When the bit already matches, nothing changes: the node is not added to changed_ and its
    // dispatch bit is not set. For example, an already valid node whose constraint holds again is
    // left alone.
    if (states_.has(identity.get(), bit) == on) return;
    std::uint32_t word = states_.flagsOf(identity.get());
    // The new value of the bit and the dispatch bit are stored in one write.
    states_.store(identity, (on ? word | bit : word & ~bit) | dispatchBit);
    mdg::AddNode(changed_, identity);
}

void CMDGraph::computeCalculate(MDGVertex& vertex, const ComPtr<IUnknown>& identity)
{
    if (!vertex.expression) return;
    Variant result, text;
    if (!evaluateVertex(vertex, result)) return;
    // A value with no text form is reported as a failure, and the node keeps its old value.
    if (FAILED(result.changeType(VT_BSTR, text))) {
        computeFailures_.push_back("The calculate of " + mdg::MDGNodePath::Of(vertex.node.get()) +
                                   " gave a value that is not text");
        return;
    }
    // A calculate bypasses the readonly check and writes even to readonly nodes.
    HRESULT written = setValue(vertex.node.get(), text.asString(), false);
    if (FAILED(written))
        computeFailures_.push_back("The calculate of " + mdg::MDGNodePath::Of(vertex.node.get()) +
                                   " was not written: " + error_info::Take());
    // Any result other than S_OK, including S_FALSE, leaves the node out of changed_ and sets no
    // dispatch flags.
    if (written != S_OK) return;
    mdg::AddNode(changed_, identity);
    // Unlike markNodeAsChanged, this does not set kDispatchRequired.
    states_.add(identity, flags::kDispatchValueChanged | flags::kDispatchReadonly | flags::kDispatchValid |
                              flags::kDispatchRelevant);
}

void CMDGraph::computeConstraint(MDGVertex& vertex, const ComPtr<IUnknown>& identity)
{
    // With no constraint expression the node is valid. A failed evaluation returns before
    // updateState, so the old validity stays.
    bool holds = true;
    if (vertex.expression && !evaluateBoolean(vertex, holds)) return;
    updateState(identity, flags::kValid, holds, flags::kDispatchValid);
}

// Readonly and relevant pass on to descendants; what the change means to
// them is worked out once the recalculation is over.
void CMDGraph::computeInherited(MDGVertex& vertex, const ComPtr<IUnknown>& identity, std::uint32_t ownBit)
{
    bool on = false;
    // With no expression, or when evaluation fails, the node's own bit stays as it was.
    if (!vertex.expression || !evaluateBoolean(vertex, on)) return;
    std::uint32_t word = states_.flagsOf(identity.get());
    if (((word & ownBit) != 0) == on) return;
    // The old flag word must be noted before the store overwrites it.
    inherited_.noteOwnStateBefore(vertex.node.get(), identity.get(), word);
    states_.store(identity, on ? word | ownBit : word & ~ownBit);
}

void CMDGraph::computeRequired(MDGVertex& vertex, const ComPtr<IUnknown>& identity)
{
    bool required = false;
    if (!vertex.expression || !evaluateBoolean(vertex, required)) return;
    updateState(identity, flags::kRequired, required, flags::kDispatchRequired);
}

HRESULT CMDGraph::clear()
{
    if (HRESULT hr = refuseWhileBusy(); FAILED(hr)) return hr;
    // Only the graph's vertices are cleared; the node states in states_ are kept.
    data_.clear();
    return S_OK;
}

HRESULT CMDGraph::clearDispatchFlags()
{
    // This is not refused while busy, unlike the structural calls.
    states_.clearDispatchFlags();
    return S_OK;
}

HRESULT CMDGraph::setValue(IXMLDOMNode* node, const BStr& value, bool checkReadonly)
{
    // A node that is readonly, directly or through an ancestor, is left unwritten and gives
    // S_FALSE. setNodeValueAndMark then returns before marking.
    if (checkReadonly && inherited_.isReadonly(node)) return S_FALSE;
    return mdg::MDGNodeValue::Write(node, value);
}

HRESULT CMDGraph::setNodeValue(IUnknown* contextNode, const Variant& value)
{
    ComPtr<IXMLDOMNode> node = MDGNodeTree::AsNode(contextNode);
    if (!node) return E_FAIL;
    Variant text;
    // Any variant with a text form can be stored; for example, a number is written as its text.
    if (HRESULT hr = value.changeType(VT_BSTR, text); FAILED(hr))
        return error_info::Fail(hr, "The value has no text form to store in a node");
    return setValue(node.get(), text.asString(), true);
}

HRESULT CMDGraph::setNodeValueAndMark(IUnknown* contextNode, const Variant& value)
{
    HRESULT hr = setNodeValue(contextNode, value);
    // Only S_OK leads on to marking, so a readonly node or a failed write is never marked changed.
    if (hr != S_OK) return hr;
    return markNodeAsChanged(contextNode);
}

HRESULT CMDGraph::getNodeValue(IUnknown* contextNode, Variant* value)
{
    if (!value) return E_POINTER;
    *value = Variant(BStr(""));
    // A null context gives an empty string and S_OK. A non-node context gives E_FAIL and still
    // leaves the empty string in place.
    if (!contextNode) return S_OK;
    ComPtr<IXMLDOMNode> node = MDGNodeTree::AsNode(contextNode);
    BStr text;
    if (!node) return E_FAIL;
    if (HRESULT hr = mdg::MDGNodeValue::Read(node.get(), text); FAILED(hr)) return hr;
    *value = Variant(text);
    return S_OK;
}

// Callers that pass 0 as bits use this only to check the arguments, and then overwrite the answer
// themselves.
HRESULT CMDGraph::answerFlag(IUnknown* contextNode, VARIANT_BOOL* answer, std::uint32_t bits) const
{
    if (!answer) return E_POINTER;
    *answer = VARIANT_FALSE;
    ComPtr<IXMLDOMNode> node = MDGNodeTree::AsNode(contextNode);
    if (!node) return E_INVALIDARG;
    *answer = ToVariantBool(states_.has(IdentityOf(node).get(), bits));
    return S_OK;
}

bool CMDGraph::fitsDatatype(IXMLDOMNode* node) const
{
    VARIANT_BOOL valid = VARIANT_TRUE;
    // A node fits unless the schema cache exists, validates without error and answers
    // VARIANT_FALSE. A failed validation call counts as fitting.
    return !schemas_ || FAILED(schemas_->ValidateNode(node, &valid)) || valid != VARIANT_FALSE;
}

HRESULT CMDGraph::isValid(IUnknown* contextNode, VARIANT_BOOL* valid)
{
    HRESULT hr = answerFlag(contextNode, valid, flags::kValid);
    // A node is valid only when its constraint flag is set and it also fits its datatype.
    if (hr == S_OK && *valid) *valid = ToVariantBool(fitsDatatype(MDGNodeTree::AsNode(contextNode).get()));
    return hr;
}

HRESULT CMDGraph::shouldDispatchValid(IUnknown* contextNode, VARIANT_BOOL* dispatch)
{
    return answerFlag(contextNode, dispatch, flags::kDispatchValid);
}

HRESULT CMDGraph::isReadonly(IUnknown* contextNode, VARIANT_BOOL* readonly)
{
    HRESULT hr = answerFlag(contextNode, readonly, 0);
    // Readonly is answered by the inherited state, so an ancestor's readonly counts.
    if (hr == S_OK) *readonly = ToVariantBool(inherited_.isReadonly(MDGNodeTree::AsNode(contextNode).get()));
    return hr;
}

HRESULT CMDGraph::shouldDispatchReadonly(IUnknown* contextNode, VARIANT_BOOL* dispatch)
{
    return answerFlag(contextNode, dispatch, flags::kDispatchReadonly);
}

HRESULT CMDGraph::isRelevant(IUnknown* contextNode, VARIANT_BOOL* relevant)
{
    HRESULT hr = answerFlag(contextNode, relevant, 0);
    if (hr == S_OK) *relevant = ToVariantBool(inherited_.isRelevant(MDGNodeTree::AsNode(contextNode).get()));
    return hr;
}

HRESULT CMDGraph::shouldDispatchRelevant(IUnknown* contextNode, VARIANT_BOOL* dispatch)
{
    return answerFlag(contextNode, dispatch, flags::kDispatchRelevant);
}

HRESULT CMDGraph::isRequired(IUnknown* contextNode, VARIANT_BOOL* required)
{
    return answerFlag(contextNode, required, flags::kRequired);
}

HRESULT CMDGraph::shouldDispatchRequired(IUnknown* contextNode, VARIANT_BOOL* dispatch)
{
    return answerFlag(contextNode, dispatch, flags::kDispatchRequired);
}

HRESULT CMDGraph::shouldDispatchValueChanged(IUnknown* contextNode, VARIANT_BOOL* dispatch)
{
    return answerFlag(contextNode, dispatch, flags::kDispatchValueChanged);
}

HRESULT CMDGraph::hasCalculate(IUnknown* contextNode, VARIANT_BOOL* has)
{
    HRESULT hr = answerFlag(contextNode, has, 0);
    if (hr == S_OK)
        *has = ToVariantBool(data_.hasCalculate(IdentityOf(MDGNodeTree::AsNode(contextNode)).get()));
    return hr;
}

HRESULT CMDGraph::pruneInstance(IUnknown* contextNode, const BStr&, IUnknown** prunedInstance)
{
    // A new pruner is made for each call over the current states; the string argument is not used.
    return mdg::MDGInstancePruner(states_, inherited_, schemas_.get()).prune(contextNode, prunedInstance);
}

HRESULT CMDGraph::get_SchemaHandler(IXFormsSchemaCache** schemaCache)
{
    return ReturnInterface(schemas_, schemaCache);
}

HRESULT CMDGraph::get_Evaluator(IVQXPathEvaluator** evaluator)
{
    return ReturnInterface(evaluator_, evaluator);
}

HRESULT CMDGraph::get_loops(BStr* description)
{
    if (!description) return E_POINTER;
    *description = BStr(loops_);
    return S_OK;
}

HRESULT CMDGraph::get_graphviz(BStr* dot)
{
    if (!dot) return E_POINTER;
    *dot = BStr(data_.graphviz());
    return S_OK;
}

const DispatchTable<CMDGraph>& CMDGraph::Members()
{
    using dispatch::Getter;
    using dispatch::Method;
    // Dispatch ids 1 to 27, in the order scripts see them. Changing an id changes what existing
    // callers invoke.
    static const DispatchTable<CMDGraph> table{
        {1, "evaluate", Method(&CMDGraph::evaluate)},
        {2, "insertCalculate", Method(&CMDGraph::insertCalculate)},
        {3, "insertReadonly", Method(&CMDGraph::insertReadonly)},
        {4, "insertConstraint", Method(&CMDGraph::insertConstraint)},
        {5, "insertRequired", Method(&CMDGraph::insertRequired)},
        {6, "insertRelevant", Method(&CMDGraph::insertRelevant)},
        {7, "markNodeAsChanged", Method(&CMDGraph::markNodeAsChanged)},
        {8, "rebuild", Method(&CMDGraph::rebuild)},
        {9, "recalculate", Method(&CMDGraph::recalculate)},
        {10, "clear", Method(&CMDGraph::clear)},
        {11, "clearDispatchFlags", Method(&CMDGraph::clearDispatchFlags)},
        {12, "setNodeValue", Method(&CMDGraph::setNodeValue)},
        {13, "setNodeValueAndMark", Method(&CMDGraph::setNodeValueAndMark)},
        {14, "getNodeValue", Method(&CMDGraph::getNodeValue)},
        {15, "isValid", Method(&CMDGraph::isValid)},
        {16, "shouldDispatchValid", Method(&CMDGraph::shouldDispatchValid)},
        {17, "isReadonly", Method(&CMDGraph::isReadonly)},
        {18, "shouldDispatchReadonly", Method(&CMDGraph::shouldDispatchReadonly)},
        {19, "isRelevant", Method(&CMDGraph::isRelevant)},
        {20, "shouldDispatchRelevant", Method(&CMDGraph::shouldDispatchRelevant)},
        {21, "isRequired", Method(&CMDGraph::isRequired)},
        {22, "shouldDispatchRequired", Method(&CMDGraph::shouldDispatchRequired)},
        {23, "shouldDispatchValueChanged", Method(&CMDGraph::shouldDispatchValueChanged)},
        {24, "hasCalculate", Method(&CMDGraph::hasCalculate)},
        {25, "pruneInstance", Method(&CMDGraph::pruneInstance)},
        {26, "SchemaHandler", Getter(&CMDGraph::get_SchemaHandler)},
        {27, "Evaluator", Getter(&CMDGraph::get_Evaluator)},
    };
    return table;
}
