/*
 * Runs the mdg command in-process on one order document and checks what it dumps after applying
 * model item properties, typed values and --set changes. RunMdg always puts the document path
 * first, so each case lists only options. Calculates are recomputed after every --set. The dumps
 * show the instance, each node's states in words, the dependency graph in Graphviz form, or the
 * instance pruned of non-relevant nodes. Failures are checked by exit code and by the opening of
 * the error text: 1 when the model or a change is refused, 2 when an option is malformed or
 * selects nothing.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "host/cli/MdgCommand.h"

namespace {

const std::string kOrder = std::string(VQ_TEST_DATA) + "/mdg/order.xml";

struct Outcome {
    int exitCode;
    std::string out;
    std::string errors;
};

Outcome RunMdg(std::vector<std::string> arguments)
{
    // The document path must come before every option, so it is inserted at the front of whatever
    // the case passes.
    arguments.insert(arguments.begin(), kOrder);
    std::ostringstream out, errors;
    int exitCode = MdgCommand::Run(arguments, out, errors);
    return {exitCode, out.str(), errors.str()};
}

// Two calculates where each row's total depends on its price and quantity, and the grand total
// depends on every row total. The grand total therefore has to be computed after the row totals.
const std::vector<std::string> kTotals{"--calculate", "/order/row/total=../price * ../quantity",
                                       "--calculate", "/order/grand=sum(../row/total)"};

// Takes its first argument by value so that the constant kTotals can be extended without being
// changed.
std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(MdgCommand, ComputesAndRecomputesAfterEachSet)
{
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> expectedInOutput;
    };
    // The totals start at 5 and 10, so grand is 15. Setting row 1's quantity to 4 raises its total
    // from 5 to 10 and grand from 15 to 20. In the third case both prices change one after the
    // other, and grand is 0 + 1 = 1 only if each --set is followed by a recompute. Calculated
    // numbers are stored in XPath's string form, so a very small quotient is written as 0.0000001
    // rather than in exponent form.
    const std::vector<Case> cases{
        {With(kTotals, {"--dump", "instance"}),
         {"<total>5</total>", "<total>10</total>", "<grand>15</grand>"}},
        {With(kTotals, {"--set", "/order/row[1]/quantity=4", "--dump", "instance"}),
         {"<quantity>4</quantity>", "<total>10</total>", "<grand>20</grand>"}},
        {With(kTotals, {"--set", "/order/row[@id='r2']/price=1", "--set", "/order/row[1]/price=0", "--dump",
                        "instance"}),
         {"<total>0</total>", "<total>1</total>", "<grand>1</grand>"}},
        // Calculated numbers are stored as XPath writes them.
        {{"--calculate", "/order/grand=1 div 10000000", "--dump", "instance"}, {"<grand>0.0000001</grand>"}},
        {{"--calculate", "/order/grand=1 div 3", "--dump", "instance"},
         {"<grand>0.3333333333333333</grand>"}},
        {{"--calculate", "/order/grand=123456789012 * 10", "--dump", "instance"},
         {"<grand>1234567890120</grand>"}},
        {{"--calculate", "/order/grand=0 div 0", "--dump", "instance"}, {"<grand>NaN</grand>"}},
    };
    for (const auto& c : cases) {
        Outcome outcome = RunMdg(c.arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        for (const auto& expected : c.expectedInOutput)
            EXPECT_NE(outcome.out.find(expected), std::string::npos) << expected;
    }
}

TEST(MdgCommand, StatesAreListedPerNodeInWords)
{
    // Each MIP is given as PATH=EXPR, with the expression evaluated relative to the node that the
    // path selects.
    Outcome outcome = RunMdg({"--relevant", "/order/shipping/address=../express = 'yes'", "--required",
                              "/order/row/price=true()", "--readonly", "/order/row[2]=true()", "--constraint",
                              "/order/row/quantity=. < 2", "--dump", "states"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    // A states line is the path, a tab and four words: readwrite or readonly, relevant or
    // non-relevant, required or optional, valid or invalid. The readonly applied to row 2 also
    // shows on its @id and quantity, so readonly reaches the descendants of the bound node.
    for (const char* line : {"/order/shipping/address\treadwrite non-relevant optional valid\n",
                             "/order/row[1]/price\treadwrite relevant required valid\n",
                             "/order/row[1]/quantity\treadwrite relevant optional invalid\n",
                             "/order/row[2]/@id\treadonly relevant optional valid\n",
                             "/order/row[2]/quantity\treadonly relevant optional valid\n"})
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
}

TEST(MdgCommand, TheGraphIsShownInGraphvizForm)
{
    Outcome outcome = RunMdg(With(kTotals, {"--dump", "dot"}));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    // Each vertex is labelled with its node's path and the MIP it stands for, and at least one
    // edge must exist between the calculates.
    EXPECT_TRUE(outcome.out.starts_with("digraph mdg {\n")) << outcome.out;
    EXPECT_NE(outcome.out.find("[label=\"/order/grand calculate\"]"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("[label=\"/order/row[2]/quantity calculate\"]"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find(" -> "), std::string::npos);
}

TEST(MdgCommand, PruningLeavesOutNonRelevantNodesAndRefusesInvalidOnes)
{
    // Pruned output drops the non-relevant shipping element and every row's @id attribute, so
    // neither "shipping" nor the id value r1 may appear, while the other content remains.
    Outcome kept = RunMdg({"--relevant", "/order/shipping=false()", "--relevant", "/order/row/@id=false()",
                           "--dump", "pruned"});
    ASSERT_EQ(kept.exitCode, 0) << kept.errors;
    EXPECT_EQ(kept.out.find("shipping"), std::string::npos) << kept.out;
    EXPECT_EQ(kept.out.find("r1"), std::string::npos) << kept.out;
    EXPECT_NE(kept.out.find("<price>2.5</price>"), std::string::npos) << kept.out;

    // Making the address required leaves it not valid, and pruning then refuses the whole instance
    // with exit code 1 instead of writing it.
    Outcome refused = RunMdg({"--required", "/order/shipping/address=true()", "--dump", "pruned"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("/order/shipping/address is not valid"), std::string::npos)
        << refused.errors;
}

TEST(MdgCommand, DatatypesComeFromTypeOptionsAndSchemas)
{
    const std::string schema = std::string(VQ_TEST_DATA) + "/mdg/types.xsd";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // A --type or a schema decides whether a value is valid. Under xsd:integer, "abc" is invalid
    // and 7 is valid. Under the schema, the row 2 quantity in the document is valid but 0 is not.
    const std::vector<Case> cases{
        {{"--type", "/order/row/quantity=xsd:integer", "--set", "/order/row[1]/quantity=abc"},
         "/order/row[1]/quantity\treadwrite relevant optional invalid\n"},
        {{"--type", "/order/row/quantity=xsd:integer", "--set", "/order/row[1]/quantity=7"},
         "/order/row[1]/quantity\treadwrite relevant optional valid\n"},
        {{"--schema", schema, "--set", "/order/row[2]/quantity=0"},
         "/order/row[2]/quantity\treadwrite relevant optional invalid\n"},
        {{"--schema", schema}, "/order/row[2]/quantity\treadwrite relevant optional valid\n"},
    };
    for (const auto& c : cases) {
        Outcome outcome = RunMdg(With(c.arguments, {"--dump", "states"}));
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_NE(outcome.out.find(c.line), std::string::npos) << c.line << outcome.out;
    }
}

// Each step is numbered among the siblings it could be confused with, the
// same whether the paths are made one by one or for the whole document.
TEST(MdgCommand, PathsNameEachNodeAmongItsSiblings)
{
    const std::string paths = std::string(VQ_TEST_DATA) + "/mdg/paths.xml";
    // Every element gets a readonly bind and every attribute a relevant bind, so all nodes appear
    // in both dumps. The states dump shows the inherited readonly on each attribute as well. The
    // dot dump labels each vertex only with the bind made on it and lists the attribute vertices
    // after all the elements. Both outputs are compared whole.
    const struct {
        std::string dump, expected;
    } cases[]{
        {"states",
         "/r\treadonly relevant optional valid\n"
         "/r/a[1]\treadonly relevant optional valid\n"
         "/r/b\treadonly relevant optional valid\n"
         "/r/a[2]\treadonly relevant optional valid\n"
         "/r/p:c\treadonly relevant optional valid\n"
         "/r/p:c/@p:x\treadonly relevant optional valid\n"
         "/r/p:c/@y\treadonly relevant optional valid\n"
         "/r/c\treadonly relevant optional valid\n"
         "/r/*[6]\treadonly relevant optional valid\n"
         "/r/*[6]/*[1]\treadonly relevant optional valid\n"
         "/r/*[6]/*[2]\treadonly relevant optional valid\n"
         "/r/*[6]/*[3]\treadonly relevant optional valid\n"},
        {"dot",
         "digraph mdg {\n"
         "  v0 [label=\"/r readonly\"];\n"
         "  v1 [label=\"/r/a[1] readonly\"];\n"
         "  v2 [label=\"/r/b readonly\"];\n"
         "  v3 [label=\"/r/a[2] readonly\"];\n"
         "  v4 [label=\"/r/p:c readonly\"];\n"
         "  v5 [label=\"/r/c readonly\"];\n"
         "  v6 [label=\"/r/d readonly\"];\n"
         "  v7 [label=\"/r/d/e[1] readonly\"];\n"
         "  v8 [label=\"/r/d/e[2] readonly\"];\n"
         "  v9 [label=\"/r/d/e[3] readonly\"];\n"
         "  v10 [label=\"/r/p:c/@p:x relevant\"];\n"
         "  v11 [label=\"/r/p:c/@y relevant\"];\n"
         "}\n"},
    };
    for (const auto& test : cases) {
        std::ostringstream out, errors;
        int exitCode = MdgCommand::Run(
            {paths, "--readonly", "//*=true()", "--relevant", "//@*=true()", "--dump", test.dump}, out,
            errors);
        EXPECT_EQ(exitCode, 0) << errors.str();
        EXPECT_EQ(out.str(), test.expected) << test.dump;
    }
}

TEST(MdgCommand, FailuresAreNamedAndEndTheRunWithAnError)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // The cases cover, in order: a loop between two calculates, an expression that will not
    // compile, a second MIP of the same kind on one node, a --set refused because the node is
    // readonly or calculated, and a --set refused because XML could not hold the value. The last
    // three are malformed options. The literal "a\x01" "b" is split because a hex escape takes
    // every hex digit that follows it, so "\x01b" would become a single other character.
    const std::vector<Case> cases{
        {{"--calculate", "/order/grand=../row[1]/total", "--calculate", "/order/row[1]/total=../../grand"},
         1,
         "vqforms mdg: There are loops in the master dependency graph: calculate of /order/grand, calculate "
         "of "
         "/order/row[1]/total\n"},
        {{"--calculate", "/order/grand=1 +"}, 1, "vqforms mdg: cannot compile the calculate \"1 +\""},
        {{"--calculate", "/order/grand=1", "--calculate", "/order/grand=2"},
         1,
         "vqforms mdg: the calculate \"2\" on /order/grand: A node can only have the type of MIP applied "
         "once\n"},
        {{"--readonly", "/order/row[1]=true()", "--set", "/order/row[1]/price=3"},
         1,
         "vqforms mdg: --set /order/row[1]/price: the node is readonly; not changed\n"},
        {{"--calculate", "/order/grand=sum(../row/price)", "--set", "/order/grand=5"},
         1,
         "vqforms mdg: --set /order/grand: the value is calculated; not changed\n"},
        {{"--set",
          "/order/grand=a\x01"
          "b",
          "--dump", "pruned"},
         1,
         "vqforms mdg: --set /order/grand: The value cannot be put into /order/grand, which XML could then "
         "not "
         "hold: byte 2 is U+0001, a character XML cannot hold\n"},
        {{"--set", "/order/row[1]/@id=\xC3", "--dump", "instance"},
         1,
         "vqforms mdg: --set /order/row[1]/@id: The value cannot be put into /order/row[1]/@id, which XML "
         "could "
         "then not hold: byte 1 is not UTF-8 text\n"},
        {{"--calculate", "/order/grand"}, 2, "vqforms mdg: --calculate takes PATH=EXPR\n"},
        {{"--set", "/order/nothing=1"}, 2, "vqforms mdg: --set /order/nothing selects no node\n"},
        {{"--dump", "everything"}, 2, "vqforms mdg: --dump is one of instance, states, dot, pruned\n"},
    };
    for (const auto& c : cases) {
        Outcome outcome = RunMdg(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(outcome.errors.starts_with(c.message)) << outcome.errors;
        // A refused value must not reach the output in any dump, not even partly.
        EXPECT_EQ(outcome.out.find('\x01'), std::string::npos) << "a refused value is not written";
        EXPECT_EQ(outcome.out.find('\xC3'), std::string::npos) << "a refused value is not written";
    }
}

}  // namespace
