/*
 * Drives form pages through model construction and checks the lifecycle event order, the default
 * instance built for ref-bound elements, cancelled recalculation, and how a model halts. It reads
 * the page's events and errors reports. EventsOf turns each tab-separated events line into "type
 * target", optionally keeping only the kCycle types, so expectations compare short strings. A
 * halted model is recognised by its methods returning E_FAIL and by script calls to it not
 * completing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/model/IXFormsModel.h"
#include "tests/engine/framework/FormPage.h"

namespace {

// "type target" of each line of the events report, for the events named.
std::vector<std::string> EventsOf(FormPage& form, const std::vector<std::string>& types = {})
{
    std::vector<std::string> events;
    for (const std::string& line : form.report("events")) {
        // The event type runs up to the first tab and the target is the next tab-separated field,
        // so "xforms-recalculate\tm\tbubble\tprevented" becomes "xforms-recalculate m".
        const std::string type = line.substr(0, line.find('\t'));
        const std::string rest = line.substr(type.size() + 1);
        // An empty types list keeps every line; otherwise lines whose type is not listed are
        // dropped.
        if (!types.empty() && std::find(types.begin(), types.end(), type) == types.end()) continue;
        events.push_back(type + " " + rest.substr(0, rest.find('\t')));
    }
    return events;
}

// The construction cycle's event types; any other types in the events report are left out of the
// comparisons that use this list.
const std::vector<std::string> kCycle{"xforms-model-construct",      "xforms-rebuild",
                                      "xforms-recalculate",          "xforms-revalidate",
                                      "xforms-model-construct-done", "xforms-ready"};

TEST(ModelLifecycle, ModelsConstructInDocumentOrderAndAreReadyOnceTheLastIsDone)
{
    FormPage form(R"(<xforms:model id="first"></xforms:model><xforms:model id="second"></xforms:model>)");
    // Each model runs construct, rebuild, recalculate and revalidate in document order before any
    // construct-done is sent, and ready reaches the models only after every construct-done.
    const std::vector<std::string> expected{
        "xforms-model-construct first",
        "xforms-rebuild first",
        "xforms-recalculate first",
        "xforms-revalidate first",
        "xforms-model-construct second",
        "xforms-rebuild second",
        "xforms-recalculate second",
        "xforms-revalidate second",
        "xforms-model-construct-done first",
        "xforms-model-construct-done second",
        "xforms-ready first",
        "xforms-ready second",
    };
    EXPECT_EQ(EventsOf(form, kCycle), expected);
}

TEST(ModelLifecycle, OneModelIsReadyOnceAfterItsConstructionIsDone)
{
    FormPage form(R"(<xforms:model id="only"></xforms:model>)");
    const std::vector<std::string> expected{
        "xforms-model-construct only",      "xforms-rebuild only",
        "xforms-recalculate only",          "xforms-revalidate only",
        "xforms-model-construct-done only", "xforms-ready only",
    };
    EXPECT_EQ(EventsOf(form, kCycle), expected);
    // Starts false, so the check fails if IsConstructed leaves it unwritten.
    VARIANT_BOOL constructed = VARIANT_FALSE;
    form.behavior<IXFormsModel>("only")->IsConstructed(&constructed);
    EXPECT_TRUE(constructed);
}

// Elements bound by "ref" to a model without instance data get one element
// each in its default instance; two with the same ref share one.
TEST(ModelLifecycle, AModelWithoutInstanceGetsADefaultOneWithAnElementPerRef)
{
    FormPage form(R"(<xforms:model id="m"></xforms:model>
        <xforms:probe id="name" ref="name"></xforms:probe>
        <xforms:probe id="again" ref="name"></xforms:probe>
        <xforms:probe id="city" ref="city"></xforms:probe>)");
    // Three probes give two elements: the duplicate ref "name" shares one node, and elements
    // follow order of first mention.
    EXPECT_EQ(form.report("instance"),
              std::vector<std::string>{"<instanceData><name/><city/></instanceData>"});
    for (const char* id : {"name", "again", "city"}) {
        ComPtr<IUnknown> node;
        // A context node for each probe, the duplicate included, shows every ref resolved into the
        // default instance.
        EXPECT_EQ(form.behavior<IXFormsEvaluationContext>(id)->get_contextNode(node.put()), S_OK) << id;
        VARIANT_BOOL relevant = VARIANT_FALSE;
        form.behavior<IXFormsEvaluationContext>(id)->isRelevant(&relevant);
        EXPECT_TRUE(relevant) << id;
    }
}

// Cancelling the recalculation of construction stops that one only: the
// refresh after construction still runs.
TEST(ModelLifecycle, ACancelledRecalculateStopsOnlyThatRecalculation)
{
    FormPage form(R"(<xforms:model id="m"></xforms:model>
        <script>
          var cancelled = 0;
          m.addEventListener("xforms-recalculate", function (e) { cancelled++; e.preventDefault(); }, false);
        </script>
        <xforms:probe id="p" ref="a"></xforms:probe>)");
    // The listener ran exactly once, so only one recalculate was cancelled.
    EXPECT_EQ(form.script("cancelled"), "1");
    const std::vector<std::string> events = form.report("events");
    // The report marks a cancelled event with a trailing "prevented" field.
    EXPECT_NE(std::find(events.begin(), events.end(), "xforms-recalculate\tm\tbubble\tprevented"),
              events.end());
    ComPtr<IUnknown> node;
    // The probe still gets a context node, so the later refresh bound it despite the cancelled
    // recalculation.
    EXPECT_EQ(form.behavior<IXFormsEvaluationContext>("p")->get_contextNode(node.put()), S_OK);
}

TEST(ModelLifecycle, AnUnreadableSchemaHaltsTheModelWithALinkException)
{
    FormPage form(R"(<xforms:model id="m" schema="missing.xsd"></xforms:model>)");
    const std::vector<std::string> errors = form.report("errors");
    ASSERT_EQ(errors.size(), 1u);
    // Keeps the first two tab-separated fields, the event type and message number, and drops the
    // message text that follows.
    EXPECT_EQ(errors[0].substr(0, errors[0].find('\t', errors[0].find('\t') + 1)),
              "xforms-link-exception\t101");
    EXPECT_NE(errors[0].find("Could not load schema from <code>missing.xsd</code>"), std::string::npos)
        << errors[0];
    ComPtr<IXFormsModel> model = form.behavior<IXFormsModel>("m");
    // Once halted, every model operation is refused with E_FAIL instead of running.
    EXPECT_EQ(model->rebuild(), E_FAIL);
    EXPECT_EQ(model->recalculate(), E_FAIL);
    EXPECT_EQ(model->revalidate(), E_FAIL);
    EXPECT_EQ(model->RefreshModel(), E_FAIL);
    EXPECT_EQ(model->Reset(), E_FAIL);
    // Either a thrown exception or any result other than "ran" passes; only a completed call fails
    // the check.
    EXPECT_NE(form.script("try { m.rebuild(); 'ran' } catch (e) { 'refused' }"), "ran");
}

// A form that asks for another refresh on every refresh must not keep the
// model busy for ever: it stops with a compute exception.
TEST(ModelLifecycle, ARefreshThatNeverSettlesStopsTheModel)
{
    FormPage form(
        R"(<xforms:model id="m"></xforms:model><xforms:probe id="p" ref="a" restless="true"></xforms:probe>)");
    const std::vector<std::string> errors = form.report("errors");
    ASSERT_FALSE(errors.empty());
    // Only the first error's type is checked; more errors may follow it.
    EXPECT_EQ(errors[0].substr(0, errors[0].find('\t')), "xforms-compute-exception");
    EXPECT_EQ(form.behavior<IXFormsModel>("m")->RefreshModel(), E_FAIL);
}

}  // namespace
