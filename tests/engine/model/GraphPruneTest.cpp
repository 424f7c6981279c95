/*
 * Checks `pruneInstance`, which copies the instance for sending. The copy leaves out non-relevant
 * nodes, and the call is refused with E_FAIL and no copy when a relevant node is invalid or a
 * required one is empty. Table cases load a document, insert MIPs, build, prune from the document,
 * and compare the XML of the copy's root element. Two further tests prune from a context node
 * inside a non-relevant element and handle a chain of 10000 nested elements.
 */
#include <vector>

#include "tests/engine/model/GraphTestSupport.h"

namespace graph_test {
namespace {

using mdg::MipKind;

// One table row: the document, the MIPs as kind plus (path, expression), and the expected XML of
// the copy's root.
struct PruneCase {
    std::string name;
    std::string xml;
    std::vector<std::pair<MipKind, std::pair<std::string, std::string>>> mips;
    std::string pruned;  // the xml of the copy's root; "" when the instance cannot be sent
};

class GraphPrune : public GraphTest {
protected:
    // Returns `pruneInstance`'s result as it stands. `xml` is left empty when no copy comes back
    // or the copy has no root element, which is what the table expects for a refused send.
    HRESULT Prune(IUnknown* context, std::string& xml)
    {
        ComPtr<IUnknown> copy;
        HRESULT hr = graph->pruneInstance(context, BStr(""), copy.put());
        xml.clear();
        if (!copy) return hr;
        ComPtr<IXMLDOMElement> root;
        copy.query<IXMLDOMDocument>()->get_documentElement(root.put());
        BStr text;
        if (root) root->get_xml(&text);
        xml = text.str();
        return hr;
    }
};

TEST_F(GraphPrune, TheCopyHoldsTheRelevantNodesOnceAllOfThemAreValid)
{
    // Non-relevance wins over invalidity: an invalid node that is left out does not stop the send.
    // A required value made only of blanks counts as empty.
    const std::vector<PruneCase> cases{
        {"a non-relevant element with an invalid value is simply left out",
         "<d><keep>1</keep><drop>bad</drop></d>",
         {{MipKind::Relevant, {"/d/drop", "false()"}}, {MipKind::Constraint, {"/d/drop", ". = 'good'"}}},
         "<d><keep>1</keep></d>"},
        {"non-relevant attributes are removed from the copy",
         "<d><e a='1' b='2'/></d>",
         {{MipKind::Relevant, {"/d/e/@b", "false()"}}},
         "<d><e a=\"1\"/></d>"},
        {"a non-relevant element takes its subtree along",
         "<d><g><x>1</x></g><y>2</y></d>",
         {{MipKind::Relevant, {"/d/g", "false()"}}},
         "<d><y>2</y></d>"},
        {"an invalid relevant element stops the submission",
         "<d><a>bad</a></d>",
         {{MipKind::Constraint, {"/d/a", ". = 'good'"}}},
         ""},
        {"a required element holding only blanks stops the submission",
         "<d><a> \t\n</a></d>",
         {{MipKind::Required, {"/d/a", "true()"}}},
         ""},
        {"a required attribute left empty stops the submission",
         "<d><e a=''/></d>",
         {{MipKind::Required, {"/d/e/@a", "true()"}}},
         ""},
        {"an attribute whose constraint fails stops the submission",
         "<d><e a='bad'/></d>",
         {{MipKind::Constraint, {"/d/e/@a", ". = 'good'"}}},
         ""},
        {"an invalid attribute of a non-relevant element is left out with it",
         "<d><e a='bad'/><f/></d>",
         {{MipKind::Constraint, {"/d/e/@a", ". = 'good'"}}, {MipKind::Relevant, {"/d/e", "false()"}}},
         "<d><f/></d>"},
        {"a non-relevant invalid attribute is left out",
         "<d><e a='bad'/></d>",
         {{MipKind::Constraint, {"/d/e/@a", ". = 'good'"}}, {MipKind::Relevant, {"/d/e/@a", "false()"}}},
         "<d><e/></d>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(graph->clear(), S_OK);
        Load(c.xml);
        for (const auto& [kind, mip] : c.mips) ASSERT_EQ(Insert(kind, mip.first, mip.second), S_OK);
        Build();
        std::string pruned;
        // E_FAIL is expected exactly in the rows whose expected copy is empty.
        EXPECT_EQ(Prune(ComPtr<IUnknown>(document).get(), pruned), c.pruned.empty() ? E_FAIL : S_OK);
        EXPECT_EQ(pruned, c.pruned);
    }
}

// Pruning from x, which lies inside the non-relevant g, still succeeds but yields a document with
// no children. Pruning from /d keeps the root and drops g, which gives `<d/>`.
TEST_F(GraphPrune, ANonRelevantContextNodeGivesAnEmptyDocument)
{
    Load("<d><g><x>1</x></g></d>");
    ASSERT_EQ(Insert(MipKind::Relevant, "/d/g", "false()"), S_OK);
    Build();
    ComPtr<IUnknown> copy;
    ASSERT_EQ(graph->pruneInstance(Identity("/d/g/x").get(), BStr(""), copy.put()), S_OK);
    VARIANT_BOOL hasChildren = VARIANT_TRUE;
    copy.query<IXMLDOMNode>()->hasChildNodes(&hasChildren);
    EXPECT_EQ(hasChildren, VARIANT_FALSE);
    std::string pruned;
    EXPECT_EQ(Prune(Identity("/d").get(), pruned), S_OK);
    EXPECT_EQ(pruned, "<d/>");
}

// A document far deeper than any call stack could walk recursively.
TEST_F(GraphPrune, DeepDocumentsArePrunedAndPropagatedWithoutRecursion)
{
    constexpr int kDepth = 10000;
    Load("<d><switch>on</switch><n/></d>");
    ComPtr<IXMLDOMNode> parent = Node("/d/n");
    // Builds the chain through the DOM. Each new n is appended to the one before, so the chain
    // ends 10000 levels below /d/n.
    for (int level = 0; level < kDepth; ++level) {
        ComPtr<IXMLDOMElement> child;
        ASSERT_EQ(document->createElement(BStr("n"), child.put()), S_OK);
        ComPtr<IXMLDOMNode> added;
        ASSERT_EQ(parent->appendChild(child.get(), added.put()), S_OK);
        parent = added;
    }
    // Only the top n gets a MIP; its descendants inherit its relevance.
    ASSERT_EQ(Insert(MipKind::Relevant, "/d/n", "../switch = 'on'"), S_OK);
    Build();
    std::string pruned;
    EXPECT_EQ(Prune(ComPtr<IUnknown>(document).get(), pruned), S_OK);
    // While relevant, all 10001 n elements are kept. The innermost one prints as `<n/>` (4
    // characters) and each of the other 10000 as `<n></n>` (7 characters), which gives the base
    // length + 7 * 10000 + 4.
    EXPECT_EQ(pruned.size(), std::string("<d><switch>on</switch></d>").size() + 7 * kDepth + 4);

    ASSERT_EQ(Set("/d/switch", "off"), S_OK);
    ComPtr<IEnumUnknown> changed;
    // Turning the switch off changes the switch, the top n and its 10000 descendants, which is
    // 10002 nodes.
    ASSERT_EQ(graph->recalculate(changed.put()), S_OK);
    EXPECT_EQ(ReadAll(changed.get()).size(), static_cast<std::size_t>(kDepth + 2));
    VARIANT_BOOL relevant = VARIANT_TRUE;
    // The deepest element inherits non-relevance through all 10000 levels.
    ASSERT_EQ(graph->isRelevant(IdentityOf(parent).get(), &relevant), S_OK);
    EXPECT_EQ(relevant, VARIANT_FALSE);
}

}  // namespace
}  // namespace graph_test
