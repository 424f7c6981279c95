// A repeat over N entries with three controls per item (two inputs and an
// output). Measures the time from parsing the page to every item showing
// its values, and the time of one edit inside it: a value typed into the
// first input of the middle item written to the instance, the model's
// recalculate, revalidate and refresh, and the output of that item showing
// it; and the time of one insert: a trigger's insert action adding an entry
// after the first, until the repeat shows the new item. An edit and an
// insert should cost what they change, not what the repeat holds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/controls/IXFormsControl.h"
#include "tests/engine/framework/FormPage.h"

namespace {

std::string FormBody(int items)
{
    std::string body =
        "<div xmlns:ev=\"http://www.w3.org/2001/xml-events\"><xforms:model id=\"m\"><xforms:instance><data>";
    for (int i = 1; i <= items; ++i)
        body += "<e><name>n" + std::to_string(i) + "</name><qty>" + std::to_string(i) + "</qty></e>";
    body +=
        "</data></xforms:instance></xforms:model>"
        "<xforms:repeat id=\"r\" nodeset=\"e\"><xforms:input ref=\"name\"></xforms:input>"
        "<xforms:input ref=\"qty\"></xforms:input><xforms:output ref=\"name\"></xforms:output>"
        "</xforms:repeat><xforms:trigger id=\"add\"><xforms:label>Add</xforms:label>"
        "<xforms:insert ev:event=\"DOMActivate\" nodeset=\"e\" at=\"1\" position=\"after\"></xforms:insert>"
        "</xforms:trigger></div>";
    return body;
}

// What the output of item `item` (from 0) shows.
std::string Shown(FormPage& form, int item)
{
    return form.script("(function(){var it=document.getElementById('r').children[" + std::to_string(item) +
                       "];var o=it.getElementsByTagName('output');"
                       "return o.length?o[0].renderValueElement.innerText:'(no output)';})()");
}

void Settle(FormPage& form)
{
    form.page().loop().settle();
}

void ReadyTime(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const std::string body = FormBody(items);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FormPage form(body, "file:///tmp/form.html", {});
        Settle(form);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (Shown(form, items - 1) != "n" + std::to_string(items))
            state.SkipWithError("the last item is not shown");
    }
}

void EditTime(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    FormPage form(FormBody(items), "file:///tmp/form.html", {});
    Settle(form);
    const int middle = items / 2;
    form.script("document.getElementById('r').children[" + std::to_string(middle) +
                "].getElementsByTagName('input')[0].id='edited'");
    ComPtr<IXFormsControl> input = form.behavior<IXFormsControl>("edited");
    if (!input) {
        state.SkipWithError("no input in the middle item");
        return;
    }
    // The first edit after the form is ready also counts the order of the
    // page's elements once (the items were just made); it is left out, so
    // that the figure is the cost of every later edit.
    input->setValue(Variant(BStr("first edit")));
    Settle(form);
    int edit = 0;
    for (auto _ : state) {
        const std::string text = "edit " + std::to_string(++edit);
        const auto start = std::chrono::steady_clock::now();
        input->setValue(Variant(BStr(text)));
        Settle(form);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (Shown(form, middle) != text) state.SkipWithError("the output did not follow the edit");
    }
}

std::string ItemCount(FormPage& form)
{
    return form.script("String(document.getElementById('r').getElementsByTagName('repeat-item').length)");
}

void InsertTime(benchmark::State& state)
{
    int items = static_cast<int>(state.range(0));
    FormPage form(FormBody(items), "file:///tmp/form.html", {});
    Settle(form);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        form.script("document.getElementById('add').dispatchXFormsEvent('DOMActivate')");
        Settle(form);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (ItemCount(form) != std::to_string(++items))
            state.SkipWithError("the repeat did not show the new item");
    }
}

}  // namespace

BENCHMARK(ReadyTime)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(EditTime)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(InsertTime)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_MAIN();
