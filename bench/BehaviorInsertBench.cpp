// Elements with a behaviour inserted into a page one at a time, as a repeat
// inserts its items: each insert attaches the new element's behaviour before
// the call returns, then the page's posted tasks run (document ready for
// it). Measures the time of one insert with its document ready after K
// inserts, for K of 1,000 and 10,000: it should not grow with the number of
// behaviours the page already holds. "per_insert" is the time of one, and
// "cpu_per_insert" the processor time of one (the thread's own, which the
// machine's other work does not add to); "min" is the fastest of five runs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/behaviors/DefaultBehaviorTable.h"
#include "host/dom/DomDocument.h"
#include "host/loop/EventLoop.h"
#include "host/page/CHTMLElement.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IElementBehaviorFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"

namespace {

// What the behaviours were told, to check that every insert got its
// document ready exactly once.
struct Counts {
    std::int64_t documentReady = 0;
};

Counts& SharedCounts()
{
    static Counts counts;
    return counts;
}

class CCountingBehavior final : public ComObject<IElementBehavior> {
public:
    HRESULT Init(IElementBehaviorSite*) override { return S_OK; }
    HRESULT Notify(std::int32_t event, Variant*) override
    {
        if (event == BEHAVIOREVENT_DOCUMENTREADY) ++SharedCounts().documentReady;
        return S_OK;
    }
    HRESULT Detach() override { return S_OK; }
};

class CCountingBehaviorFactory final : public ComObject<IElementBehaviorFactory> {
public:
    static constexpr CLSID clsid{0x7e570003, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

    HRESULT FindBehavior(const BStr&, const BStr&, IElementBehaviorSite*,
                         IElementBehavior** behavior) override
    {
        *behavior = ComPtr<IElementBehavior>(MakeObject<CCountingBehavior>()).detach();
        return S_OK;
    }
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void InstallFactory()
{
    static const bool installed = [] {
        class_table::Register(CCountingBehaviorFactory::clsid, {},
                              class_table::CreatorOf<CCountingBehaviorFactory>());
        default_behavior_table::Register("vqbenchbehavior", "CLSID:7E570003-0001-4000-8000-000000000003");
        return true;
    }();
    (void)installed;
}

void InsertOneAtATime(benchmark::State& state)
{
    InstallFactory();
    const int count = static_cast<int>(state.range(0));
    const std::string page =
        "<html><head><?IMPORT namespace=\"b\" implementation=\"#default#vqbenchbehavior\"?></head>"
        "<body><div id=\"box\"></div></body></html>";
    double cpuSeconds = 0;
    for (auto _ : state) {
        EventLoop loop(EventLoop::Clock::Virtual);
        HtmlPage htmlPage(loop, "file:///bench/page.html");
        htmlPage.load(page);
        loop.settle();
        ComPtr<CHTMLElement> box =
            htmlPage.objects().elementObject(*htmlPage.document().indexedElementById("box"));
        const BStr where("beforeEnd");
        const BStr markup("<b:item></b:item>");
        SharedCounts() = {};
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            box->insertAdjacentHTML(where, markup);
            loop.settle();
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpuSeconds += ThreadCpuSeconds() - cpuStart;
        if (SharedCounts().documentReady != count) {
            state.SkipWithError("not every inserted behaviour was told document ready once");
            break;
        }
    }
    state.counters["per_insert"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (state.iterations() > 0)
        state.counters["cpu_per_insert"] =
            cpuSeconds / (static_cast<double>(count) * static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(InsertOneAtATime)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& runs) {
                            return *std::min_element(runs.begin(), runs.end());
                        })
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
