/*
 * Drives XForms bind elements through whole FormPage pages and checks what reaches the elements
 * bound to their nodes. FormWith builds a model over a small instance holding the binds under test
 * and one probe. StatesOf and ValueOf read that probe's four states and its value, and ErrorsOf
 * reads the exceptions the page reported. Parameterised tables cover each model item property and
 * each failure. The single tests cover a calculate following its inputs, nested binds, the
 * compiled-expression getters and a rebuild.
 */
#include <gtest/gtest.h>

#include "engine/model/IXFormsBind.h"
#include "engine/model/IXFormsModel.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// Keeps only error lines that begin with "xforms-", cut before their second tab, so
// "xforms-compute-exception\t107\ttext" becomes "xforms-compute-exception\t107". With one tab or
// none, the second find gives npos and the whole line is kept.
std::vector<std::string> ErrorsOf(FormPage& form)
{
    std::vector<std::string> errors;
    for (const std::string& line : form.report("errors"))
        if (line.rfind("xforms-", 0) == 0)
            errors.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
    return errors;
}

std::string ValueOf(FormPage& form, const std::string& probe)
{
    Variant value;
    form.behavior<IXFormsEvaluationContext>(probe)->getValue(&value);
    // A value that is not a string gives a marker that no expected value in this file equals.
    return value.type() == VT_BSTR ? value.asString().str() : "(none)x";
}

struct States {
    bool readonly, relevant, required, valid;
    bool operator==(const States&) const = default;
};

std::ostream& operator<<(std::ostream& out, const States& states)
{
    return out << "readonly " << states.readonly << " relevant " << states.relevant << " required "
               << states.required << " valid " << states.valid;
}

States StatesOf(FormPage& form, const std::string& probe)
{
    ComPtr<IXFormsEvaluationContext> element = form.behavior<IXFormsEvaluationContext>(probe);
    // Each state starts false, so a getter that fails leaves that state false.
    VARIANT_BOOL readonly = VARIANT_FALSE, relevant = VARIANT_FALSE, required = VARIANT_FALSE,
                 valid = VARIANT_FALSE;
    element->isReadonly(&readonly);
    element->isRelevant(&relevant);
    element->isRequired(&required);
    element->isValid(&valid);
    // The order must match the field order of States: readonly, relevant, required, valid.
    return {readonly != VARIANT_FALSE, relevant != VARIANT_FALSE, required != VARIANT_FALSE,
            valid != VARIANT_FALSE};
}

// A form over <data><a>1</a><b>2</b><total/></data> with the binds given,
// and a probe bound to `ref`.
std::string FormWith(const std::string& binds, const std::string& ref)
{
    // The xsd prefix is declared on the wrapping div so that a bind's type="xsd:…" resolves. The
    // probe sits outside the model and binds through ref.
    return R"x(<div xmlns:xsd="http://www.w3.org/2001/XMLSchema"><xforms:model id="m">)x"
           R"x(<xforms:instance><data><a>1</a><b>2</b><total/></data></xforms:instance>)x" +
           binds + R"x(</xforms:model></div><xforms:probe id="p" ref=")x" + ref + R"x("></xforms:probe>)x";
}

// One bind scenario: the binds, the probe's ref, and the states and value the probe must show. In
// "calculate", total becomes 1 + 2 = 3 and turns readonly. In "position_and_last", "*" selects a,
// b and total, so b is 2 of 3 and reads "2/3".
struct PropertyCase {
    const char* name;
    std::string binds;
    const char* ref;
    States states;
    const char* value;
};

// The states of a node that no property touches: writable, relevant, optional and valid. The
// undeclared-prefix type case must also end here, with no error.
constexpr States kPlain{false, true, false, true};

// Each model item property reaches the node through the graph and shows in
// the states of the element bound to it.
const PropertyCase kPropertyCases[] = {
    {"none", "", "a", kPlain, "1"},
    {"calculate",
     R"x(<xforms:bind nodeset="total" calculate="../a + ../b"></xforms:bind>)x",
     "total",
     {true, true, false, true},
     "3"},
    {"readonly",
     R"x(<xforms:bind nodeset="a" readonly="../b = 2"></xforms:bind>)x",
     "a",
     {true, true, false, true},
     "1"},
    {"readonly_false", R"x(<xforms:bind nodeset="a" readonly="../b = 3"></xforms:bind>)x", "a", kPlain, "1"},
    {"relevant",
     R"x(<xforms:bind nodeset="a" relevant="false()"></xforms:bind>)x",
     "a",
     {false, false, false, true},
     "1"},
    {"required",
     R"x(<xforms:bind nodeset="total" required="true()"></xforms:bind>)x",
     "total",
     {false, true, true, true},
     ""},
    {"constraint",
     R"x(<xforms:bind nodeset="a" constraint=". &gt; 5"></xforms:bind>)x",
     "a",
     {false, true, false, false},
     "1"},
    {"constraint_held", R"x(<xforms:bind nodeset="b" constraint=". &gt; 1"></xforms:bind>)x", "b", kPlain,
     "2"},
    {"type_fits", R"x(<xforms:bind nodeset="a" type="xsd:integer"></xforms:bind>)x", "a", kPlain, "1"},
    {"type_does_not_fit",
     R"x(<xforms:bind nodeset="a" type="xsd:date"></xforms:bind>)x",
     "a",
     {false, true, false, false},
     "1"},
    {"type_with_undeclared_prefix", R"x(<xforms:bind nodeset="a" type="nope:date"></xforms:bind>)x", "a",
     kPlain, "1"},
    {"without_nodeset_on_the_models_node",
     R"x(<xforms:bind nodeset="a"></xforms:bind><xforms:bind relevant="false()"></xforms:bind>)x",
     "b",
     {false, false, false, true},
     "2"},
    {"position_and_last",
     R"x(<xforms:bind nodeset="*" calculate="concat(position(), '/', last())"></xforms:bind>)x",
     "b",
     {true, true, false, true},
     "2/3"},
};

class BindProperty : public testing::TestWithParam<PropertyCase> {};

// Each case must load without an xforms- error before its states and value are compared.
TEST_P(BindProperty, ReachesTheBoundElement)
{
    FormPage form(FormWith(GetParam().binds, GetParam().ref));
    EXPECT_EQ(ErrorsOf(form), std::vector<std::string>{});
    EXPECT_EQ(StatesOf(form, "p"), GetParam().states);
    EXPECT_EQ(ValueOf(form, "p"), GetParam().value);
}

// Each instance is named by the case's name field.
INSTANTIATE_TEST_SUITE_P(Bind, BindProperty, testing::ValuesIn(kPropertyCases),
                         [](const testing::TestParamInfo<PropertyCase>& info) {
                             return std::string(info.param.name);
                         });

// A calculate follows the values it reads, and the instance holds its
// result.
TEST(Bind, ACalculateFollowsWhatItReads)
{
    // Setting a to 40 makes total 40 + 2 = 42, and the last line of the instance report shows the
    // instance after that change.
    FormPage form(FormWith(R"x(<xforms:bind nodeset="total" calculate="../a + ../b"></xforms:bind>)x", "a"));
    form.behavior<IXFormsEvaluationContext>("p")->setValue(Variant("40"));
    EXPECT_EQ(form.report("instance").back().find("<total>42</total>") != std::string::npos, true)
        << form.report("instance").back();
}

// Nested binds select relative to each node of their parent; each bind
// keeps the nodes it selected (nested ones too, over all the parent's
// nodes), so an element naming any of them with "bind" is bound.
TEST(Bind, NestedBindsSelectPerParentNodeAndHoldTheirNodes)
{
    // g1 holds two v and g2 holds one, so position() and last() are counted per parent group: 1/2,
    // 2/2, then 1/1.
    FormPage form(R"x(<xforms:model id="m"><xforms:instance><data>
          <group n="g1"><v/><v/></group><group n="g2"><v/></group></data></xforms:instance>
        <xforms:bind id="groups" nodeset="group">
          <xforms:bind id="values" nodeset="v" calculate="concat(../@n, ':', position(), '/', last())"></xforms:bind>
        </xforms:bind></xforms:model>
        <xforms:probe id="outer" bind="groups"></xforms:probe>
        <xforms:probe id="inner" bind="values"></xforms:probe>)x");
    EXPECT_EQ(ErrorsOf(form), std::vector<std::string>{});
    // The probe bound through "values" takes the first of its nodes, the first v of g1.
    EXPECT_EQ(ValueOf(form, "inner"), "g1:1/2");
    ComPtr<IDispatch> nodes;
    ASSERT_EQ(form.behavior<IXFormsBind>("values")->get_nodelist(nodes.put()), S_OK);
    ASSERT_TRUE(nodes);
    Variant length;
    InvokeByName(nodes.get(), "length", DISPATCH_PROPERTYGET, {}, &length);
    // The nested bind holds its nodes over all parent nodes: two from g1 plus one from g2.
    EXPECT_EQ(length.asInt(), 3);
    ComPtr<IUnknown> node;
    EXPECT_EQ(form.behavior<IXFormsEvaluationContext>("outer")->get_contextNode(node.put()), S_OK);
    const std::string all = [&] {
        std::string text;
        for (const std::string& line : form.report("instance")) text += line;
        return text;
    }();
    EXPECT_NE(all.find("<v>g1:1/2</v><v>g1:2/2</v></group><group n=\"g2\"><v>g2:1/1</v>"), std::string::npos)
        << all;
}

// halted means RefreshModel afterwards returns E_FAIL. errors lists the expected lines as ErrorsOf
// cuts them.
struct FailureCase {
    const char* name;
    std::string binds;
    std::vector<std::string> errors;
    bool halted;
};

// A nodeset that is not a node-set is a binding exception; one that selects
// nothing enters nothing (nor its nested binds) and says nothing; a property
// given twice to one node and an expression that does not compile are
// compute exceptions.
const FailureCase kFailureCases[] = {
    {"nodeset_not_a_node_set",
     R"x(<xforms:bind nodeset="string(a)" readonly="true()"></xforms:bind>)x",
     {"xforms-binding-exception\t104"},
     true},
    {"nodeset_selects_nothing",
     R"x(<xforms:bind nodeset="x[false()]"><xforms:bind nodeset="a" readonly="true()"></xforms:bind></xforms:bind>)x",
     {},
     false},
    {"property_twice_on_a_node",
     R"x(<xforms:bind nodeset="a" readonly="true()"></xforms:bind><xforms:bind nodeset="../data/a" readonly="false()"></xforms:bind>)x",
     {"xforms-compute-exception\t107"},
     true},
    {"expression_that_does_not_compile",
     R"x(<xforms:bind nodeset="a" relevant="(("></xforms:bind>)x",
     {"xforms-compute-exception\t104"},
     true},
};

class BindFailure : public testing::TestWithParam<FailureCase> {};

// In property_twice_on_a_node, "../data/a" taken from data selects the same a as "a", so readonly
// is given twice to one node.
TEST_P(BindFailure, IsReportedAsItsException)
{
    FormPage form(FormWith(GetParam().binds, "a"));
    EXPECT_EQ(ErrorsOf(form), GetParam().errors);
    EXPECT_EQ(form.behavior<IXFormsModel>("m")->RefreshModel() == E_FAIL, GetParam().halted);
    // Only a model that did not halt is checked further. kPlain proves the nested bind under the
    // empty nodeset never made a readonly.
    if (!GetParam().halted) {
        EXPECT_EQ(StatesOf(form, "p"), kPlain);
    }
}

INSTANTIATE_TEST_SUITE_P(Bind, BindFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Bind, ThePropertyGivenTwiceIsNamed)
{
    FormPage form(FormWith(R"x(<xforms:bind nodeset="a" required="true()"></xforms:bind>)x"
                           R"x(<xforms:bind nodeset="a" required="false()"></xforms:bind>)x",
                           "a"));
    // Read raw rather than through ErrorsOf, which would cut away the message text that names the
    // property.
    const std::vector<std::string> errors = form.report("errors");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("The <code>required</code> model item property"), std::string::npos)
        << errors[0];
}

// The compiled expressions are handed out; an absent attribute or one that
// did not compile gives nothing.
TEST(Bind, HandsOutItsCompiledExpressions)
{
    FormPage form(
        FormWith(R"x(<xforms:bind id="b" nodeset="a" calculate="1" relevant="(("></xforms:bind>)x", "a"));
    ComPtr<IXFormsBind> bind = form.behavior<IXFormsBind>("b");
    using Getter = HRESULT (IXFormsBind::*)(IDispatch**);
    // A table of member-function pointers. Nodeset and calculate compile, while relevant "((" does
    // not, and readonly, required and constraint are absent. Those last four give S_FALSE and no
    // object.
    const std::pair<Getter, HRESULT> cases[] = {
        {&IXFormsBind::GetNodesetExpr, S_OK},     {&IXFormsBind::GetCalculateExpr, S_OK},
        {&IXFormsBind::GetRelevantExpr, S_FALSE}, {&IXFormsBind::GetReadonlyExpr, S_FALSE},
        {&IXFormsBind::GetRequiredExpr, S_FALSE}, {&IXFormsBind::GetConstraintExpr, S_FALSE},
    };
    for (const auto& [getter, expected] : cases) {
        ComPtr<IDispatch> expression;
        EXPECT_EQ((bind.get()->*getter)(expression.put()), expected);
        EXPECT_EQ(static_cast<bool>(expression), expected == S_OK);
        // A null out-pointer is refused with E_POINTER whatever the expression.
        EXPECT_EQ((bind.get()->*getter)(nullptr), E_POINTER);
    }
}

// After a rebuild the held nodes are those of the current data.
TEST(Bind, TheHeldNodesFollowARebuild)
{
    FormPage form(FormWith(R"x(<xforms:bind id="all" nodeset="*"></xforms:bind>)x", "a"));
    auto lengthOf = [&] {
        ComPtr<IDispatch> nodes;
        form.behavior<IXFormsBind>("all")->get_nodelist(nodes.put());
        Variant length;
        if (nodes) InvokeByName(nodes.get(), "length", DISPATCH_PROPERTYGET, {}, &length);
        // -1 marks a missing node list, kept apart from an empty one.
        return nodes ? length.asInt() : -1;
    };
    // Before the rebuild, nodeset "*" on data selects a, b and total.
    EXPECT_EQ(lengthOf(), 3);
    ComPtr<IDispatch> document;
    form.behavior<IXFormsModel>("m")->getDefaultInstance(document.put());
    // The default instance's document is replaced through its loadXML, leaving the single child a.
    // After rebuild the bind must reselect, so the count drops to 1.
    InvokeByName(document.get(), "loadXML", DISPATCH_METHOD, {Variant("<data><a/></data>")}, nullptr);
    EXPECT_EQ(form.behavior<IXFormsModel>("m")->rebuild(), S_OK);
    EXPECT_EQ(lengthOf(), 1);
}

}  // namespace
