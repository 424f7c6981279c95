#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/model/IMDGraph.h"
#include "engine/model/MDGVertex.h"
#include "tests/engine/expr/ExpressionTestSupport.h"

namespace graph_test {

// A graph over one instance document, with MIPs given as a bind gives them:
// a path that selects the nodes and an expression evaluated on each.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override;

    void Load(const std::string& xml);
    ComPtr<IXMLDOMNode> Node(const std::string& path) const;
    ComPtr<IUnknown> Identity(const std::string& path) const { return IdentityOf(Node(path)); }
    std::vector<ComPtr<IUnknown>> SelectInDocumentOrder(const std::string& path) const;
    ComPtr<IVQXPathAnalyzer> Analyzer(const std::string& expression, VQXPathResultType type) const;
    // Inserts the MIP on every node the path selects; the first failure wins.
    HRESULT Insert(mdg::MipKind kind, const std::string& path, const std::string& expression);
    // rebuild and recalculate, as a model does after loading.
    void Build();
    // recalculate; the paths of the changed nodes.
    std::set<std::string> Recalculate(HRESULT expected = S_OK);
    HRESULT Set(const std::string& path, const std::string& value);
    std::string Value(const std::string& path) const;
    bool Ask(HRESULT (IMDGraph::*query)(IUnknown*, VARIANT_BOOL*), const std::string& path) const;

    ComPtr<IMDGraph> graph;
    ComPtr<IVQXPathEvaluator> evaluator;
    ComPtr<expr_test::TestResolver> resolver;
    ComPtr<IXMLDOMDocument> document;
};

std::set<std::string> PathsOf(IEnumUnknown* nodes);

}  // namespace graph_test
