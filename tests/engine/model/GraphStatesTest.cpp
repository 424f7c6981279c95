/*
 * Checks the states the graph keeps for each node (valid, readonly, relevant, required) and the
 * dispatch flags that record which state changed since the last `clearDispatchFlags`. Each test
 * loads a document, inserts MIPs and builds. It then sets values and recalculates, and checks the
 * changed set, the states and the flags. The tests cover how readonly and relevance reach
 * descendants and attributes, nodes added later, refused writes, expressions that fail, removed
 * nodes, and datatype validity.
 */
#include <vector>

#include "engine/expr/EngineNamespaces.h"
#include "platform/com/ErrorInfo.h"
#include "tests/engine/model/GraphScript.h"
#include "tests/engine/model/GraphTestSupport.h"

namespace graph_test {
namespace {

using mdg::MipKind;
using Query = HRESULT (IMDGraph::*)(IUnknown*, VARIANT_BOOL*);

class GraphStates : public GraphTest {};

// With a = 0 the constraint `. > 0` fails, and with 5 it holds. The flags are cleared between
// phases so that each check sees only the latest step.
TEST_F(GraphStates, AConstraintFollowsTheValueAndReportsTheChangedNode)
{
    Load("<d><a>0</a><b>x</b></d>");
    ASSERT_EQ(Insert(MipKind::Constraint, "/d/a", ". > 0"), S_OK);
    ASSERT_EQ(graph->rebuild(), S_OK);
    EXPECT_EQ(Recalculate(), (std::set<std::string>{"/d/a"}));
    EXPECT_FALSE(Ask(&IMDGraph::isValid, "/d/a"));
    ASSERT_EQ(graph->clearDispatchFlags(), S_OK);

    ASSERT_EQ(Set("/d/a", "5"), S_OK);
    EXPECT_EQ(Recalculate(), (std::set<std::string>{"/d/a"}));
    EXPECT_TRUE(Ask(&IMDGraph::isValid, "/d/a"));
    EXPECT_TRUE(Ask(&IMDGraph::shouldDispatchValid, "/d/a"));
    EXPECT_TRUE(Ask(&IMDGraph::shouldDispatchValueChanged, "/d/a"));
    ASSERT_EQ(graph->clearDispatchFlags(), S_OK);

    // The same value again: nothing written, nothing marked.
    EXPECT_EQ(Set("/d/a", "5"), S_FALSE);
    EXPECT_EQ(Recalculate(), std::set<std::string>{});
    EXPECT_FALSE(Ask(&IMDGraph::shouldDispatchValueChanged, "/d/a"));
}

// The required MIP and the calculate both read a. With a = 1, only c (set to 3) is reported. With
// a = 2, the written a, the now-required b and c (set to 6) are all reported.
TEST_F(GraphStates, RequiredAndCalculatedNodesJoinTheChangedSet)
{
    Load("<d><a>1</a><b/><c/></d>");
    ASSERT_EQ(Insert(MipKind::Required, "/d/b", "../a = 2"), S_OK);
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/c", "../a * 3"), S_OK);
    ASSERT_EQ(graph->rebuild(), S_OK);
    EXPECT_EQ(Recalculate(), (std::set<std::string>{"/d/c"}));
    EXPECT_FALSE(Ask(&IMDGraph::isRequired, "/d/b"));
    ASSERT_EQ(Set("/d/a", "2"), S_OK);
    EXPECT_EQ(Recalculate(), (std::set<std::string>{"/d/a", "/d/b", "/d/c"}));
    EXPECT_TRUE(Ask(&IMDGraph::isRequired, "/d/b"));
    EXPECT_TRUE(Ask(&IMDGraph::shouldDispatchRequired, "/d/b"));
    EXPECT_EQ(Value("/d/c"), "6");
}

// A node with no MIP has no flags before the build, and gets all four state flags after it, but no
// value-changed flag. Its states default to valid, relevant and not readonly.
TEST_F(GraphStates, EveryNodeAnnouncesItsStatesOnceAfterABuild)
{
    Load("<d><a>1</a><unbound/></d>");
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/a", "2"), S_OK);
    const std::vector<Query> announcements{&IMDGraph::shouldDispatchValid, &IMDGraph::shouldDispatchReadonly,
                                           &IMDGraph::shouldDispatchRelevant,
                                           &IMDGraph::shouldDispatchRequired};
    for (Query query : announcements) EXPECT_FALSE(Ask(query, "/d/unbound"));
    Build();
    for (Query query : announcements) EXPECT_TRUE(Ask(query, "/d/unbound"));
    EXPECT_FALSE(Ask(&IMDGraph::shouldDispatchValueChanged, "/d/unbound"));
    EXPECT_TRUE(Ask(&IMDGraph::isValid, "/d/unbound"));
    EXPECT_TRUE(Ask(&IMDGraph::isRelevant, "/d/unbound"));
    EXPECT_FALSE(Ask(&IMDGraph::isReadonly, "/d/unbound"));
    // Once cleared, the announcements are gone from both the unbound node and the calculated one.
    ASSERT_EQ(graph->clearDispatchFlags(), S_OK);
    for (Query query : announcements) {
        EXPECT_FALSE(Ask(query, "/d/unbound"));
        EXPECT_FALSE(Ask(query, "/d/a"));
    }
}

// Each step sets one value and recalculates; then each listed node answers.
struct InheritanceCase {
    // The list of MIPs, the (path, value) writes, the state query, and each node's expected answer
    // after the last write.
    std::string name;
    std::vector<std::pair<MipKind, std::pair<std::string, std::string>>> mips;
    std::vector<std::pair<std::string, std::string>> steps;
    Query query;
    std::vector<std::pair<std::string, bool>> answers;
    std::vector<std::string> announced;  // nodes below /d/g whose dispatch bit the last step set
};

// g carries an attribute and a child k, which has its own attribute and a leaf. switch drives g's
// MIP and own drives k's.
constexpr const char* kTree =
    "<d><switch>on</switch><own>on</own>"
    "<g at='1'><k at='2'><leaf>v</leaf></k></g></d>";

TEST_F(GraphStates, ReadonlyAndRelevanceReachDescendantsAndAttributes)
{
    // In the second and fifth rows, k's own expression flips, but g's state still decides. In the
    // second row the last write makes k relevant on its own, yet nothing is announced, because the
    // state k inherits did not change.
    const std::vector<InheritanceCase> cases{
        {"a non-relevant element takes its children and attributes along",
         {{MipKind::Relevant, {"/d/g", "../switch = 'on'"}}},
         {{"/d/switch", "off"}},
         &IMDGraph::isRelevant,
         {{"/d/g", false},
          {"/d/g/@at", false},
          {"/d/g/k", false},
          {"/d/g/k/@at", false},
          {"/d/g/k/leaf", false},
          {"/d/own", true}},
         {"/d/g", "/d/g/@at", "/d/g/k", "/d/g/k/@at", "/d/g/k/leaf", "/d/g/k/leaf/text()"}},
        {"a descendant that turns relevant on its own stays non-relevant under a non-relevant ancestor",
         {{MipKind::Relevant, {"/d/g", "../switch = 'on'"}},
          {MipKind::Relevant, {"/d/g/k", "/d/own = 'on'"}}},
         {{"/d/own", "off"}, {"/d/switch", "off"}, {"/d/own", "on"}},
         &IMDGraph::isRelevant,
         {{"/d/g", false}, {"/d/g/k", false}, {"/d/g/k/leaf", false}, {"/d/g/k/@at", false}},
         {}},
        {"relevance comes back to the whole subtree",
         {{MipKind::Relevant, {"/d/g", "../switch = 'on'"}}},
         {{"/d/switch", "off"}, {"/d/switch", "on"}},
         &IMDGraph::isRelevant,
         {{"/d/g", true}, {"/d/g/k/leaf", true}, {"/d/g/k/@at", true}},
         {"/d/g", "/d/g/@at", "/d/g/k", "/d/g/k/@at", "/d/g/k/leaf", "/d/g/k/leaf/text()"}},
        {"a readonly element makes its descendants and attributes readonly",
         {{MipKind::Readonly, {"/d/g", "../switch = 'on'"}}},
         {{"/d/switch", "off"}, {"/d/switch", "on"}},
         &IMDGraph::isReadonly,
         {{"/d/g", true}, {"/d/g/@at", true}, {"/d/g/k/leaf", true}, {"/d/own", false}},
         {"/d/g", "/d/g/@at", "/d/g/k", "/d/g/k/@at", "/d/g/k/leaf", "/d/g/k/leaf/text()"}},
        {"a descendant that stops being readonly on its own stays readonly under a readonly ancestor",
         {{MipKind::Readonly, {"/d/g", "../switch = 'on'"}},
          {MipKind::Readonly, {"/d/g/k", "/d/own = 'on'"}}},
         {{"/d/own", "off"}},
         &IMDGraph::isReadonly,
         {{"/d/g/k", true}, {"/d/g/k/leaf", true}, {"/d/g/k/@at", true}},
         {}},
        {"an attribute's own relevance counts too",
         {{MipKind::Relevant, {"/d/g/k/@at", "/d/switch = 'on'"}}},
         {{"/d/switch", "off"}},
         &IMDGraph::isRelevant,
         {{"/d/g/k/@at", false}, {"/d/g/k", true}, {"/d/g/@at", true}},
         {"/d/g/k/@at"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(graph->clear(), S_OK);
        Load(kTree);
        for (const auto& [kind, mip] : c.mips) ASSERT_EQ(Insert(kind, mip.first, mip.second), S_OK);
        Build();
        // Drops the announcements that every node gets from a build.
        ASSERT_EQ(graph->clearDispatchFlags(), S_OK);
        std::set<std::string> changed;
        for (const auto& [path, value] : c.steps) {
            // Cleared before each write, so the flags checked afterwards come only from the last
            // step.
            ASSERT_EQ(graph->clearDispatchFlags(), S_OK);
            ASSERT_EQ(Set(path, value), S_OK);
            changed = Recalculate();
        }
        for (const auto& [path, expected] : c.answers) EXPECT_EQ(Ask(c.query, path), expected) << path;
        Query dispatch = c.query == &IMDGraph::isRelevant ? &IMDGraph::shouldDispatchRelevant
                                                          : &IMDGraph::shouldDispatchReadonly;
        std::set<std::string> announced;
        for (const auto& path :
             {"/d/g", "/d/g/@at", "/d/g/k", "/d/g/k/@at", "/d/g/k/leaf", "/d/g/k/leaf/text()"})
            if (Ask(dispatch, path)) announced.insert(path);
        EXPECT_EQ(announced, std::set<std::string>(c.announced.begin(), c.announced.end()));
        // Every node whose flag was set must also be in the changed set from the last
        // recalculation.
        for (const auto& path : c.announced) EXPECT_TRUE(changed.contains(path)) << path;
    }
}

// With switch off, g is both non-relevant and readonly, so an element appended under it must come
// out the same.
TEST_F(GraphStates, NodesAddedUnderANonRelevantOrReadonlyElementInheritItsState)
{
    Load("<d><switch>off</switch><g/></d>");
    ASSERT_EQ(Insert(MipKind::Relevant, "/d/g", "../switch = 'on'"), S_OK);
    ASSERT_EQ(Insert(MipKind::Readonly, "/d/g", "../switch = 'off'"), S_OK);
    Build();
    ComPtr<IXMLDOMElement> added;
    ASSERT_EQ(document->createElement(BStr("new"), added.put()), S_OK);
    ComPtr<IXMLDOMNode> inserted;
    ASSERT_EQ(Node("/d/g")->appendChild(added.get(), inserted.put()), S_OK);
    // The graph is cleared and its MIPs inserted again, so the next `Build` sees the appended
    // element.
    ASSERT_EQ(graph->clear(), S_OK);
    ASSERT_EQ(Insert(MipKind::Relevant, "/d/g", "../switch = 'on'"), S_OK);
    ASSERT_EQ(Insert(MipKind::Readonly, "/d/g", "../switch = 'off'"), S_OK);
    Build();
    EXPECT_FALSE(Ask(&IMDGraph::isRelevant, "/d/g/new"));
    EXPECT_TRUE(Ask(&IMDGraph::isReadonly, "/d/g/new"));
    EXPECT_TRUE(Ask(&IMDGraph::shouldDispatchRelevant, "/d/g/new"));
}

TEST_F(GraphStates, ReadonlyNodesRefuseWrites)
{
    Load("<d><ro>1</ro><g at='x'><in>2</in></g><free>3</free></d>");
    ASSERT_EQ(Insert(MipKind::Readonly, "/d/ro", "true()"), S_OK);
    ASSERT_EQ(Insert(MipKind::Readonly, "/d/g", "true()"), S_OK);
    Build();
    // Covers a readonly node, a child of a readonly element, and that element's attribute. Both
    // write paths answer S_FALSE and leave the value as it was, so the recalculation finds nothing
    // changed.
    for (const auto& path : {"/d/ro", "/d/g/in", "/d/g/@at"}) {
        SCOPED_TRACE(path);
        std::string before = Value(path);
        EXPECT_EQ(graph->setNodeValue(Identity(path).get(), Variant("new")), S_FALSE);
        EXPECT_EQ(Set(path, "new"), S_FALSE);
        EXPECT_EQ(Value(path), before);
    }
    EXPECT_EQ(Recalculate(), std::set<std::string>{});
    EXPECT_EQ(Set("/d/free", "4"), S_OK);
    EXPECT_EQ(Recalculate(), (std::set<std::string>{"/d/free"}));
}

TEST_F(GraphStates, AFailedComputationKeepsTheNodeAndItsStatesAndIsReported)
{
    auto script = MakeObject<GraphScript>();
    resolver->prefixes["js"] = engine_namespaces::kScriptNamespace;
    resolver->extensions[engine_namespaces::kScriptNamespace] = ComPtr<IDispatch>(script);
    // With mode "ok", `check` returns 1: a = 1 * 8 = 8, b's relevant (1 = 0) is false, c's
    // readonly (1 = 1) is true, and e is the length of "ok", 2.
    Load("<d><mode>ok</mode><a>7</a><b>x</b><c>y</c><e>1</e></d>");
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/a", "js:check(string(../mode)) * 8"), S_OK);
    ASSERT_EQ(Insert(MipKind::Relevant, "/d/b", "js:check(string(../mode)) = 0"), S_OK);
    ASSERT_EQ(Insert(MipKind::Readonly, "/d/c", "js:check(string(../mode)) = 1"), S_OK);
    ASSERT_EQ(Insert(MipKind::Calculate, "/d/e", "string-length(../mode)"), S_OK);
    Build();
    EXPECT_EQ(Value("/d/a"), "8");

    // With "broken", the three `check` expressions fail. Each is named in the report, and each
    // keeps its earlier result. e does not use `check`, so it becomes the length of "broken", 6.
    ASSERT_EQ(Set("/d/mode", "broken"), S_OK);
    error_info::Clear();
    Recalculate(MDG_E_COMPUTEFAILED);
    std::string report = error_info::Take();
    EXPECT_NE(report.find("The calculate \"js:check(string(../mode)) * 8\" of /d/a could not be computed"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("The relevant"), std::string::npos) << report;
    EXPECT_NE(report.find("The readonly"), std::string::npos) << report;
    EXPECT_EQ(Value("/d/a"), "8");
    EXPECT_FALSE(Ask(&IMDGraph::isRelevant, "/d/b"));
    EXPECT_TRUE(Ask(&IMDGraph::isReadonly, "/d/c"));
    EXPECT_EQ(Value("/d/e"), "6");  // the rest was still computed
}

TEST_F(GraphStates, TheStateOfARemovedNodeGoesWithIt)
{
    Load("<d><a>1</a></d>");
    ASSERT_EQ(Insert(MipKind::Readonly, "/d/a", "true()"), S_OK);
    Build();
    ComPtr<IXMLDOMNode> removed = Node("/d/a");
    ASSERT_TRUE(Ask(&IMDGraph::isReadonly, "/d/a"));
    ComPtr<IXMLDOMNode> out;
    ASSERT_EQ(Node("/d")->removeChild(removed.get(), out.put()), S_OK);
    out.reset();
    ASSERT_EQ(graph->clear(), S_OK);
    // `AddRef` followed by `Release` yields the current reference count. The graph still holds the
    // removed node after `clear` and lets it go only at `rebuild`.
    removed->AddRef();
    ULONG heldBefore = removed->Release();
    ASSERT_EQ(graph->rebuild(), S_OK);
    removed->AddRef();
    ULONG heldAfter = removed->Release();
    EXPECT_EQ(heldAfter, heldBefore - 1);  // the graph let go of it
    ComPtr<IXMLDOMNode> back;
    ASSERT_EQ(Node("/d")->appendChild(removed.get(), back.put()), S_OK);
    // The node is back in the document, but the readonly MIP is not restored with it.
    EXPECT_FALSE(Ask(&IMDGraph::isReadonly, "/d/a"));
}

TEST_F(GraphStates, ANodeIsValidOnlyWhenItsValueFitsItsDatatype)
{
    Load("<d><n>12</n></d>");
    ComPtr<IXFormsSchemaCache> schemas;
    ASSERT_EQ(graph->get_SchemaHandler(schemas.put()), S_OK);
    // The node gets the XML Schema integer datatype through the graph's schema handler. "twelve"
    // does not fit it, so the node turns invalid and the prune is refused with no copy.
    ASSERT_EQ(schemas->AttachDatatype(Identity("/d/n").get(), BStr("integer"),
                                      BStr("http://www.w3.org/2001/XMLSchema")),
              S_OK);
    Build();
    EXPECT_TRUE(Ask(&IMDGraph::isValid, "/d/n"));
    ASSERT_EQ(Set("/d/n", "twelve"), S_OK);
    Recalculate();
    EXPECT_FALSE(Ask(&IMDGraph::isValid, "/d/n"));
    ComPtr<IUnknown> pruned;
    EXPECT_EQ(graph->pruneInstance(ComPtr<IUnknown>(document).get(), BStr(""), pruned.put()), E_FAIL);
    EXPECT_FALSE(pruned);
}

}  // namespace
}  // namespace graph_test
