/*
 * Loads small forms with probe elements and checks how each probe binds. It checks which node ref
 * picks, and the context size, position and relevance the probe reports. It also checks the state
 * class tokens the probe carries and the errors reported for a bad bind, model reference or ref.
 * The helpers read a probe through its evaluation-context behaviour and turn the page's reports
 * into strings that can be compared. kFill lets a test replace the model's data and run the full
 * cycle first. The last test writes through one probe and checks that only that probe is
 * refreshed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/xml/dom/IXMLDOMNode.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// Replaces the default instance of model `m` with `xml` and runs the whole
// cycle, so that every element binds again.
const char* const kFill = R"(<script>
    function fill(model, xml) {
      model.getDefaultInstance().loadXML(xml);
      model.rebuild(); model.recalculate(); model.refresh();
    }
  </script>)";

// The three item nodes give ref="item" a node-set of more than one node. The a and b nodes carry
// values for the write test.
const char* const kData = "<data><a>1</a><item>x</item><item>y</item><item>z</item><b>2</b></data>";

struct Binding {
    std::string node;  // the bound node's name and text, "" for none
    std::uint32_t size;
    std::uint32_t position;
    bool relevant;
};

// Describes the bound node as name=text, for example "a=1". The description stays empty when
// get_contextNode does not return S_OK. Size, position and relevance are read whether or not a
// node was found, into a value-initialised Binding.
Binding BindingOf(FormPage& form, const std::string& id)
{
    ComPtr<IXFormsEvaluationContext> element = form.behavior<IXFormsEvaluationContext>(id);
    Binding binding{};
    ComPtr<IUnknown> node;
    if (element->get_contextNode(node.put()) == S_OK) {
        ComPtr<IXMLDOMNode> xml = node.query<IXMLDOMNode>();
        BStr name, text;
        xml->get_nodeName(&name);
        xml->get_text(&text);
        binding.node = name.str() + "=" + text.str();
    }
    element->get_contextsize(&binding.size);
    element->get_contextPosition(&binding.position);
    VARIANT_BOOL relevant = VARIANT_FALSE;
    element->isRelevant(&relevant);
    binding.relevant = relevant != VARIANT_FALSE;
    return binding;
}

// The markers "<no compile>" and "<failed>" keep compile and evaluation failures apart from real
// results. Evaluation counts as failed unless it returns exactly S_OK.
std::string Evaluate(FormPage& form, const std::string& id, const std::string& expression)
{
    ComPtr<IXFormsEvaluationContext> element = form.behavior<IXFormsEvaluationContext>(id);
    ComPtr<IUnknown> compiled;
    if (FAILED(element->CompileExpression(BStr(expression), 0, compiled.put()))) return "<no compile>";
    Variant value, text;
    if (element->EvalExpression(compiled.get(), &value) != S_OK || FAILED(value.changeType(VT_BSTR, text)))
        return "<failed>";
    return text.asString().str();
}

// The element's class tokens, in order of name.
std::set<std::string> ClassOf(FormPage& form, const std::string& id)
{
    BStr className;
    form.element(id)->get_className(&className);
    // Splits the class attribute on whitespace into a set, so token order and repeated tokens do
    // not affect the comparison.
    std::istringstream tokens(className.str());
    return {std::istream_iterator<std::string>(tokens), std::istream_iterator<std::string>()};
}

// The first field of each line of the errors report, and the message.
std::vector<std::string> ErrorsOf(FormPage& form)
{
    std::vector<std::string> errors;
    for (const std::string& line : form.report("errors")) {
        // Keeps the line up to the second tab and adds the third field after a space. For example,
        // "xforms-binding-exception\t111\tThe bind ID...\t..." becomes
        // "xforms-binding-exception\t111 The bind ID...". A line with no third tab gives npos from
        // find, and substr then takes the rest of the line.
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        errors.push_back(line.substr(0, second) + " " +
                         line.substr(second + 1, line.find('\t', second + 1) - second - 1));
    }
    return errors;
}

TEST(ElementBinding, RefBindsToTheFirstNodeOfItsNodeSet)
{
    FormPage form(std::string(R"(<xforms:model id="m"></xforms:model>
        <xforms:probe id="one" ref="a"></xforms:probe>
        <xforms:probe id="many" ref="item"></xforms:probe>
        <xforms:probe id="none" ref="missing"></xforms:probe>
        <xforms:probe id="free"></xforms:probe>)") +
                  kFill);
    // Replaces the instance with kData and runs the cycle, so the bindings below are read against
    // that data.
    form.script(std::string("fill(m, '") + kData + "')");
    struct Case {
        const char* id;
        Binding expected;
    };
    // ref="item" selects three nodes, but the probe binds only the first, reporting size 1 and
    // position 0. A ref that selects nothing gives no node, size 0 and no relevance.
    const std::vector<Case> cases{
        {"one", {"a=1", 1, 0, true}},
        {"many", {"item=x", 1, 0, true}},
        {"none", {"", 0, 0, false}},
    };
    for (const Case& test : cases) {
        const Binding binding = BindingOf(form, test.id);
        EXPECT_EQ(binding.node, test.expected.node) << test.id;
        EXPECT_EQ(binding.size, test.expected.size) << test.id;
        EXPECT_EQ(binding.position, test.expected.position) << test.id;
        EXPECT_EQ(binding.relevant, test.expected.relevant) << test.id;
    }
    // Inside the probe's context, position() and last() see one node, so the expression gives
    // "1/1".
    EXPECT_EQ(Evaluate(form, "many", "concat(position(), '/', last())"), "1/1");
    using Tokens = std::set<std::string>;
    EXPECT_EQ(ClassOf(form, "one"), (Tokens{"vq-enabled", "vq-optional", "vq-readwrite", "vq-valid"}));
    // The probe with no node is not relevant, so it carries vq-disabled where the bound probe
    // carries vq-enabled.
    EXPECT_EQ(ClassOf(form, "none"), (Tokens{"vq-disabled", "vq-optional", "vq-readwrite", "vq-valid"}))
        << "the tokens of a state that changed are replaced";
    EXPECT_EQ(ClassOf(form, "free"), Tokens{}) << "an unbound element carries no state";
}

TEST(ElementBinding, AnUnchangedModelIsNotEvaluatedAgain)
{
    FormPage form(R"(<xforms:model id="m"></xforms:model><xforms:probe id="p" ref="a"></xforms:probe>)");
    ComPtr<IXFormsEvaluationContext> element = form.behavior<IXFormsEvaluationContext>("p");
    // Right after load the model has not changed, so asking the probe to update its context
    // returns E_FAIL instead of evaluating again.
    EXPECT_EQ(element->UpdateEvaluationContext(), E_FAIL);
}

// "bind" wins over "ref"; one that names no bind is a binding exception,
// and the element finds its model on without it.
TEST(ElementBinding, ABindThatNamesNoBindIsABindingException)
{
    FormPage form(R"(<xforms:model id="m"></xforms:model><div id="notbind"></div>
        <xforms:probe id="p" bind="notbind" ref="a"></xforms:probe>)");
    EXPECT_EQ(ErrorsOf(form),
              std::vector<std::string>{
                  "xforms-binding-exception\t111 The bind ID <code>notbind</code> did not point to a "
                  "<code>&lt;xforms:bind/></code> element or no element with that ID exist"});
    ComPtr<IUnknown> compiled;
    // The compiled expression stays null because bind takes precedence over ref. GetModel still
    // returns S_OK.
    form.behavior<IXFormsEvaluationContext>("p")->get_compiledExpression(compiled.put());
    EXPECT_FALSE(compiled) << "ref is not compiled when bind is there";
    ComPtr<IDispatch> model;
    EXPECT_EQ(form.behavior<IXFormsEvaluationContext>("p")->GetModel(model.put()), S_OK);
}

TEST(ElementBinding, AModelReferenceThatNamesNoModelFallsBackToTheFirstModel)
{
    // Both an id that does not exist and an id of an element that is not a model give error 113.
    // The probe then binds in the first model, to an empty a node, so it reads "a=".
    for (const char* reference : {"nothere", "other"}) {
        FormPage form(std::string(R"(<xforms:model id="m"></xforms:model><div id="other"></div>
            <xforms:probe id="p" ref="a" model=")") +
                      reference + R"("></xforms:probe>)");
        EXPECT_EQ(ErrorsOf(form),
                  std::vector<std::string>{"xforms-binding-exception\t113 A valid model could not be found"})
            << reference;
        EXPECT_EQ(BindingOf(form, "p").node, "a=") << "the element works with the page's first model";
    }
}

TEST(ElementBinding, ARefThatDoesNotCompileIsAComputeExceptionNamingTheAttribute)
{
    FormPage form(R"(<xforms:model id="m"></xforms:model><xforms:probe id="p" ref="a[["></xforms:probe>)");
    const std::vector<std::string> errors = form.report("errors");
    ASSERT_EQ(errors.size(), 1u);
    // Only the event type before the first tab is compared exactly. The message is searched for
    // the attribute name and the expression text.
    EXPECT_EQ(errors[0].substr(0, errors[0].find('\t')), "xforms-compute-exception");
    EXPECT_NE(errors[0].find("in attribute <code>ref</code> with expression <code>a[[</code>"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(BindingOf(form, "p").node, "");
}

// An element of another model than the one around it starts from its own
// model's context.
TEST(ElementBinding, AnElementOfAnotherModelTakesItsOwnModelsContext)
{
    FormPage form(R"(<xforms:model id="m1"></xforms:model><xforms:model id="m2"></xforms:model>
        <xforms:probe id="outer" ref="a"><xforms:probe id="inner" model="m2" ref="b"></xforms:probe>
        <xforms:probe id="nested" ref="."></xforms:probe></xforms:probe>)");
    // Each model's instance holds only the node its own probe refers to. The inner probe binds b
    // in m2, while the nested probe, which has no model attribute, stays in m1 and binds a.
    EXPECT_EQ(form.report("instance"), (std::vector<std::string>{"<instanceData><a/></instanceData>",
                                                                 "<instanceData><b/></instanceData>"}));
    EXPECT_EQ(BindingOf(form, "inner").node, "b=");
    EXPECT_EQ(BindingOf(form, "nested").node, "a=")
        << "a child of the same model binds in its parent's context";
}

// A value written through an element reaches the instance, and the
// refresh that follows visits only the elements bound to what changed.
TEST(ElementBinding, AWrittenValueRefreshesOnlyTheElementsThatShowIt)
{
    FormPage form(std::string(R"(<xforms:model id="m"></xforms:model>
        <xforms:probe id="a" ref="a"></xforms:probe><xforms:probe id="b" ref="b"></xforms:probe>)") +
                  kFill);
    form.script(std::string("fill(m, '") + kData + "')");
    auto changes = [&](const char* id) {
        // The static_cast requires that the behaviour behind the interface is a CProbeElement;
        // only that class has the refresh counter.
        return static_cast<CProbeElement*>(form.behavior<IXFormsEvaluationContext>(id).get())
            ->staticChanges();
    };
    const int before = changes("b");
    const int beforeA = changes("a");
    // Writing "changed" through probe a must update the instance and add exactly one static change
    // to a, while b's count stays the same.
    EXPECT_EQ(form.behavior<IXFormsEvaluationContext>("a")->setValue(Variant("changed")), S_OK);
    EXPECT_EQ(form.report("instance").at(0),
              "<data><a>changed</a><item>x</item><item>y</item><item>z</item><b>2</b></data>");
    EXPECT_EQ(changes("a"), beforeA + 1);
    EXPECT_EQ(changes("b"), before);
    // The write asks the model for its cycle, whose refresh then tells the
    // element the states of its changed node.
    const std::vector<std::string> events = form.report("events");
    // Searches the events report from the end for the last recalculate of model m, so cycles from
    // loading are skipped. recalculate.base() - 1 turns the reverse iterator into a forward one at
    // that same entry.
    auto recalculate = std::find(events.rbegin(), events.rend(), "xforms-recalculate\tm\tbubble\tallowed");
    ASSERT_NE(recalculate, events.rend());
    const std::vector<std::string> cycle(recalculate.base() - 1, events.end());
    EXPECT_EQ(std::vector<std::string>(cycle.begin(), cycle.begin() + 3),
              (std::vector<std::string>{"xforms-recalculate\tm\tbubble\tallowed",
                                        "xforms-revalidate\tm\tbubble\tallowed",
                                        "xforms-refresh\tm\tbubble\tallowed"}));
    // Each event after the refresh must have "a" as its second tab-separated field. Taking two
    // characters and matching "a\t" excludes longer ids that start with a.
    for (auto event = cycle.begin() + 3; event != cycle.end(); ++event)
        EXPECT_EQ(event->substr(event->find('\t') + 1, 2), "a\t") << "only the changed element hears of it";
}

}  // namespace
