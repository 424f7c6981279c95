// A form of one model whose instance holds N items, each shown by an input
// and an output bound to it (2N controls with their renderers). Each item
// has a name of its own, as in the ready benchmark of bound elements, so
// that the binding expressions read one node each. Measures the
// time from parsing the page to the controls showing their values, and the
// time of one edit: a value typed into the first input written to the
// instance, the model's recalculate, revalidate and refresh, and the output
// of the same item showing it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/controls/IXFormsControl.h"
#include "tests/engine/framework/FormPage.h"

namespace {

std::string FormBody(int items)
{
    std::string body = "<xforms:model id=\"m\"><xforms:instance><data>";
    for (int i = 1; i <= items; ++i) body += "<i" + std::to_string(i) + ">0</i" + std::to_string(i) + ">";
    body += "</data></xforms:instance></xforms:model>";
    for (int i = 1; i <= items; ++i) {
        const std::string ref = "i" + std::to_string(i);
        body += "<xforms:input id=\"in" + std::to_string(i) + "\" ref=\"" + ref + "\"></xforms:input>";
        body += "<xforms:output id=\"out" + std::to_string(i) + "\" ref=\"" + ref + "\"></xforms:output>";
    }
    return body;
}

std::string Shown(FormPage& form, const char* id)
{
    return form.script(std::string("document.getElementById('") + id + "').renderValueElement.innerText");
}

void ReadyTime(benchmark::State& state)
{
    const std::string body = FormBody(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FormPage form(body, "file:///tmp/form.html", {});
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (Shown(form, "out1") != "0") state.SkipWithError("the outputs show nothing");
    }
}

void EditTime(benchmark::State& state)
{
    FormPage form(FormBody(static_cast<int>(state.range(0))), "file:///tmp/form.html", {});
    ComPtr<IXFormsControl> input = form.behavior<IXFormsControl>("in1");
    int edit = 0;
    for (auto _ : state) {
        const std::string text = "edit " + std::to_string(++edit);
        const auto start = std::chrono::steady_clock::now();
        input->setValue(Variant(BStr(text)));
        form.page().loop().settle();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (Shown(form, "out1") != text) state.SkipWithError("the output did not follow the edit");
    }
}

}  // namespace

BENCHMARK(ReadyTime)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(EditTime)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_MAIN();
