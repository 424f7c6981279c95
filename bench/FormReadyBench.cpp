// A form of one model and N bound elements (the tests' probe element, a
// context element as every control is), each bound by "ref" to an element
// of the model's default instance that construction makes for it. Measures
// the time from parsing the page to "xforms-ready" and the heap the page
// holds once ready, per bound element.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>

#include "engine/model/IXFormsModel.h"
#include "tests/engine/framework/FormPage.h"

namespace {

std::string FormBody(int elements)
{
    std::string body = R"(<xforms:model id="m"></xforms:model>)";
    for (int i = 0; i < elements; ++i)
        body += "<xforms:probe ref=\"r" + std::to_string(i) + "\"></xforms:probe>";
    return body;
}

void ReadyTime(benchmark::State& state)
{
    const int elements = static_cast<int>(state.range(0));
    const std::string body = FormBody(elements);
    std::size_t heldBytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        const auto start = std::chrono::steady_clock::now();
        FormPage form(body, "file:///tmp/form.html", {});
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        heldBytes = mallinfo2().uordblks - before;
        VARIANT_BOOL constructed = VARIANT_FALSE;
        form.behavior<IXFormsModel>("m")->IsConstructed(&constructed);
        if (!constructed) state.SkipWithError("the form never got ready");
    }
    state.counters["bytes_per_element"] = static_cast<double>(heldBytes) / elements;
}

}  // namespace

BENCHMARK(ReadyTime)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_MAIN();
