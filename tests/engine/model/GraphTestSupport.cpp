/*
 * Test fixture support that drives an IMDGraph over one loaded XML document. SetUp creates the
 * graph, its evaluator and a resolver. Load must run before any path-based helper, because they
 * all select from `document`. Insert compiles an expression and attaches it as a MIP to each
 * selected node, Build rebuilds and recalculates, and Set, Value and Ask address a node by the
 * identity its path selects. PathsOf turns an enumeration of changed nodes back into path strings.
 */
#include "tests/engine/model/GraphTestSupport.h"

#include "engine/model/MDGNodePath.h"
#include "platform/com/ClassTable.h"

namespace graph_test {

void GraphTest::SetUp()
{
    // ASSERT returns from SetUp on failure, so gtest skips the test body instead of running it
    // with a null graph.
    ASSERT_EQ(CreateInstance(kMDGraphProgId, graph), S_OK);
    ASSERT_EQ(graph->get_Evaluator(evaluator.put()), S_OK);
    // The one resolver is shared by every analyzer and every insert call.
    resolver = MakeObject<expr_test::TestResolver>();
}

void GraphTest::Load(const std::string& xml)
{
    document = expr_test::LoadXml(xml);
}

ComPtr<IXMLDOMNode> GraphTest::Node(const std::string& path) const
{
    ComPtr<IXMLDOMNode> node;
    // EXPECT rather than ASSERT because the helper returns a value; on failure the returned node
    // stays null.
    EXPECT_EQ(document->selectSingleNode(BStr(path), node.put()), S_OK) << path;
    return node;
}

ComPtr<IVQXPathAnalyzer> GraphTest::Analyzer(const std::string& expression, VQXPathResultType type) const
{
    ComPtr<IVQXPathAnalyzer> analyzer;
    EXPECT_EQ(evaluator->createAnalyzer(BStr(expression), resolver.get(), type, analyzer.put()), S_OK)
        << expression;
    return analyzer;
}

std::vector<ComPtr<IUnknown>> GraphTest::SelectInDocumentOrder(const std::string& path) const
{
    ComPtr<IXMLDOMNodeList> list;
    EXPECT_EQ(document->selectNodes(BStr(path), list.put()), S_OK) << path;
    std::vector<ComPtr<IUnknown>> nodes;
    ComPtr<IXMLDOMNode> node;
    while (list && list->nextNode(node.put()) == S_OK && node) nodes.push_back(IdentityOf(node));
    return nodes;
}

HRESULT GraphTest::Insert(mdg::MipKind kind, const std::string& path, const std::string& expression)
{
    using Insertion = HRESULT (IMDGraph::*)(IUnknown*, IVQXPathNSResolver*, IUnknown*, int, int);
    // Indexed by static_cast<int>(kind), so the entries must follow the order of MipKind's values.
    static const Insertion kInsertions[] = {&IMDGraph::insertCalculate, &IMDGraph::insertReadonly,
                                            &IMDGraph::insertConstraint, &IMDGraph::insertRequired,
                                            &IMDGraph::insertRelevant};
    // Calculate expressions compile as strings, every other kind as booleans.
    auto analyzer = Analyzer(expression, kind == mdg::MipKind::Calculate ? STRING_TYPE : BOOLEAN_TYPE);
    auto nodes = SelectInDocumentOrder(path);
    EXPECT_FALSE(nodes.empty()) << path;
    ComPtr<IUnknown> compiled(analyzer);
    Insertion insert = kInsertions[static_cast<int>(kind)];
    HRESULT outcome = S_OK;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        // Each call gets the node's index and the total in document order; a path selecting three
        // nodes gives (0,3), (1,3), (2,3).
        HRESULT hr = (graph.get()->*insert)(compiled.get(), resolver.get(), nodes[index].get(),
                                            static_cast<int>(index), static_cast<int>(nodes.size()));
        // Later nodes are still inserted after a failure; only the first non-S_OK result, S_FALSE
        // included, is kept.
        if (outcome == S_OK) outcome = hr;
    }
    return outcome;
}

void GraphTest::Build()
{
    // A failed ASSERT only returns from Build, so the calling test continues without
    // recalculating.
    ASSERT_EQ(graph->rebuild(), S_OK);
    Recalculate();
}

std::set<std::string> GraphTest::Recalculate(HRESULT expected)
{
    ComPtr<IEnumUnknown> changed;
    EXPECT_EQ(graph->recalculate(changed.put()), expected);
    return PathsOf(changed.get());
}

HRESULT GraphTest::Set(const std::string& path, const std::string& value)
{
    return graph->setNodeValueAndMark(Identity(path).get(), Variant(value));
}

std::string GraphTest::Value(const std::string& path) const
{
    Variant value;
    EXPECT_EQ(graph->getNodeValue(Identity(path).get(), &value), S_OK) << path;
    return value.asString().str();
}

bool GraphTest::Ask(HRESULT (IMDGraph::*query)(IUnknown*, VARIANT_BOOL*), const std::string& path) const
{
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ((graph.get()->*query)(Identity(path).get(), &answer), S_OK) << path;
    return answer != VARIANT_FALSE;
}

std::set<std::string> PathsOf(IEnumUnknown* nodes)
{
    std::set<std::string> paths;
    // A null enumeration, as a failed recalculate may leave, yields an empty set.
    if (!nodes) return paths;
    for (const auto& node : ReadAll(nodes))
        paths.insert(mdg::MDGNodePath::Of(node.query<IXMLDOMNode>().get()));
    return paths;
}

}  // namespace graph_test
