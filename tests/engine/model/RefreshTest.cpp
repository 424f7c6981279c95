#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/model/IXFormsModel.h"
#include "tests/engine/framework/FormPage.h"

namespace {

using Log = std::vector<std::string>;

// A model over three values and the probes given after it.
std::string Form(const std::string& probes)
{
    return R"(<xforms:model id="m"><xforms:instance><data><a>1</a><b>2</b><c>3</c></data></xforms:instance>)"
           R"(</xforms:model>)" +
           probes;
}

// The refresh calls the probes get while `writer` writes `value` to its node
// (the model's cycle runs once, incrementally).
Log RefreshOfWrite(FormPage& form, const std::string& writer, const std::string& value)
{
    CProbeElement::RefreshLog().clear();
    EXPECT_EQ(form.behavior<IXFormsEvaluationContext>(writer)->setValue(Variant(BStr(value))), S_OK);
    form.page().loop().settle();
    return CProbeElement::RefreshLog();
}

struct RefreshCase {
    const char* name;
    std::string probes;
    const char* writer;
    Log expected;
};

// What an incremental refresh calls, and in which order: bindings that read
// the changed node resolve again in document order (with everything inside
// an element whose binding changed), then the static pass in document
// order, descendant-dependent elements once after it, then the state
// events of the elements that show the node.
TEST(IncrementalRefresh, CallsTheElementsTheChangeReachesInDocumentOrder)
{
    const std::vector<RefreshCase> cases{
        {"an element whose binding changed rebinds what is inside it",
         R"(<xforms:probe id="g" ref="a"><xforms:probe id="g1" ref="."></xforms:probe></xforms:probe>)"
         R"(<xforms:probe id="x" ref="b"></xforms:probe>)",
         "g1",
         {"dynamic g", "dynamic g1", "static g", "static g1", "events g", "events g1"}},
        {"an element whose binding moved to another node rebinds everything inside it",
         R"(<xforms:probe id="g" ref="*[. = '9']"><xforms:probe id="g1" ref="."></xforms:probe>)"
         R"(<xforms:probe id="g2" ref="/data/c"></xforms:probe></xforms:probe>)"
         R"(<xforms:probe id="w" ref="b"></xforms:probe>)",
         "w",
         {"dynamic g", "static g", "dynamic g1", "static g1", "dynamic g2", "static g2", "dynamic w",
          "static g", "static g1", "static g2", "static w", "events g", "events g1", "events w"}},
        {"unrelated elements are not called",
         R"(<xforms:probe id="x" ref="b"></xforms:probe><xforms:probe id="y" ref="c"></xforms:probe>)"
         R"(<xforms:probe id="z" ref="b"></xforms:probe>)",
         "z",
         {"dynamic x", "dynamic z", "static x", "static z", "events x", "events z"}},
        {"a descendant-dependent element follows the elements inside it",
         R"(<xforms:probe id="d" dependent="true"><xforms:probe id="in" ref="b"></xforms:probe></xforms:probe>)"
         R"(<xforms:probe id="after" ref="c"></xforms:probe>)",
         "in",
         {"dynamic in", "static in", "static d", "events in"}},
        {"nested descendant-dependent elements close together, outer first",
         R"(<xforms:probe id="outer" dependent="true"><xforms:probe id="inner" dependent="true">)"
         R"(<xforms:probe id="e2" ref="b"></xforms:probe></xforms:probe>)"
         R"(<xforms:probe id="e1" ref="b"></xforms:probe></xforms:probe>)",
         "e1",
         {"dynamic e2", "dynamic e1", "static e2", "static e1", "static outer", "static inner", "events e2",
          "events e1"}},
        {"a descendant-dependent element after the inner one closes it first",
         R"(<xforms:probe id="outer" dependent="true"><xforms:probe id="inner" dependent="true">)"
         R"(<xforms:probe id="e2" ref="b"></xforms:probe></xforms:probe>)"
         R"(<xforms:probe id="e1" ref="b"></xforms:probe>)"
         R"(<xforms:probe id="later" dependent="true"></xforms:probe></xforms:probe>)",
         "e1",
         {"dynamic e2", "dynamic e1", "static e2", "static e1", "static inner", "static outer", "events e2",
          "events e1"}},
        {"separate descendant-dependent elements go in document order",
         R"(<xforms:probe id="d1" dependent="true"><xforms:probe id="i1" ref="b"></xforms:probe></xforms:probe>)"
         R"(<xforms:probe id="d2" dependent="true"><xforms:probe id="i2" ref="b"></xforms:probe></xforms:probe>)",
         "i2",
         {"dynamic i1", "dynamic i2", "static i1", "static i2", "static d1", "static d2", "events i1",
          "events i2"}},
        {"a descendant-dependent element whose own node changed",
         R"(<xforms:probe id="d" dependent="true" ref="b"><xforms:probe id="in" ref="/data/c"></xforms:probe>)"
         R"(</xforms:probe><xforms:probe id="w" ref="b"></xforms:probe>)",
         "w",
         {"dynamic d", "dynamic w", "static w", "static d", "events d", "events w"}},
    };
    for (const RefreshCase& test : cases) {
        FormPage form(Form(test.probes));
        EXPECT_EQ(RefreshOfWrite(form, test.writer, "9"), test.expected) << test.name;
    }
}

// An element taken out of the page is not refreshed, though it still holds
// its binding.
TEST(IncrementalRefresh, AnElementOutOfThePageIsNotCalled)
{
    FormPage form(Form(R"(<div id="box"><xforms:probe id="gone" ref="b"></xforms:probe></div>)"
                       R"(<xforms:probe id="w" ref="b"></xforms:probe>)"));
    ComPtr<IXFormsEvaluationContext> gone = form.behavior<IXFormsEvaluationContext>("gone");
    ASSERT_TRUE(gone);
    form.script("var g=document.getElementById('gone');g.parentNode.removeChild(g);");
    const Log log = RefreshOfWrite(form, "w", "9");
    EXPECT_EQ(log, (Log{"dynamic w", "static w", "events gone", "events w"}));
}

// A binding that reads the clock resolves again at every refresh, whatever
// changed.
TEST(IncrementalRefresh, ABindingThatReadsTheClockResolvesAtEveryRefresh)
{
    FormPage form(Form(R"(<xforms:probe id="clock" ref="a[now() != '']"></xforms:probe>)"
                       R"(<xforms:probe id="w" ref="c"></xforms:probe>)"));
    for (const char* value : {"7", "8"}) {
        const Log log = RefreshOfWrite(form, "w", value);
        EXPECT_NE(std::find(log.begin(), log.end(), "dynamic clock"), log.end()) << value;
    }
}

// A select1 shows its items' labels. A label bound to a node that changed
// is refreshed in the walk, and the select1, whose own node did not change,
// writes its list again after it. A label may show its text through an
// output, whose renderer starts after the refresh that bound it: the list
// shows the output's value from the first rendering on, and its new value
// after a change.
TEST(IncrementalRefresh, ASelectionShowsTheNewTextOfItsItemLabels)
{
    struct Case {
        const char* items;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {R"(<xforms:item><xforms:label ref="/order/names/s"></xforms:label><xforms:value>s</xforms:value>)"
         R"(</xforms:item><xforms:item><xforms:label ref="/order/names/l"></xforms:label>)"
         R"(<xforms:value>l</xforms:value></xforms:item>)",
         "Small,Large", "Tiny,Large"},
        {R"(<xforms:item><xforms:label><xforms:output ref="/order/names/s"></xforms:output> size</xforms:label>)"
         R"(<xforms:value>s</xforms:value></xforms:item>)",
         "Small size", "Tiny size"},
    };
    for (const Case& test : cases) {
        FormPage form(
            R"(<xforms:model id="m"><xforms:instance><order><size>s</size><names><s>Small</s><l>Large</l>)"
            R"(</names></order></xforms:instance></xforms:model>)"
            R"(<xforms:select1 id="size" ref="size" appearance="compact">)" +
            std::string(test.items) +
            R"(</xforms:select1><xforms:input id="name" ref="names/s"></xforms:input>)");
        auto list = [&] {
            return form.script(
                "(function(){var o=document.getElementById('size').renderValueElement"
                ".getElementsByTagName('option'),r=[];"
                "for(var i=0;i<o.length;i++)r.push(o[i].innerText);return r.join(',');})()");
        };
        EXPECT_EQ(list(), test.before);
        ComPtr<IXFormsEvaluationContext> input = form.behavior<IXFormsEvaluationContext>("name");
        ASSERT_TRUE(input);
        EXPECT_EQ(input->setValue(Variant(BStr("Tiny"))), S_OK);
        form.page().loop().settle();
        EXPECT_EQ(list(), test.after) << test.before;
    }
}

}  // namespace
