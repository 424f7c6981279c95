// Page operations through the page's script, on pages of N table rows (three
// elements each) with scripts doing K operations, for N and K of 1,000 and
// 10,000: the time per operation should not grow with either. Each
// operation of bench/pages/page_ops.js is prepared untimed, then its K
// operations are timed as one script run; "per_op" is the time of one, and
// "cpu_per_op" the processor time of one (the thread's own, which the
// machine's other work does not add to). Each case runs five times; besides
// the usual aggregates, "min" gives the fastest run, the one least
// disturbed by the machine's other work.
//
// With --write-pages DIR the program writes, instead of measuring, one page
// per operation and size that does the same in a browser and puts its time
// in an element "result" (scripts/bench-page-ops.sh runs them in Chromium).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/loop/EventLoop.h"
#include "host/page/HtmlPage.h"
#include "host/script/ScriptEngine.h"

namespace {

const char* const operations[] = {
    "getElementById",     "createElement",   "appendChild",  "insertBefore",  "removeChild",
    "insertAdjacentHTML", "setGetAttribute", "innerTextSet", "parentElement", "childrenAccess",
    "sourceIndex",        "allById",         "tagNameIndex", "reachElement",
};
const int sizes[] = {1000, 10000};

// The processor time this thread has used, in seconds.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string& OperationsScript()
{
    static const std::string script = ReadFile(VQ_BENCH_PAGES "/page_ops.js");
    return script;
}

std::string TableOfRows(int rows)
{
    std::string html = "<table><tbody id=\"tb\">";
    for (int row = 0; row < rows; ++row) {
        const std::string n = std::to_string(row);
        html += "<tr id=\"r" + n + "\"><td id=\"a" + n + "\">" + n + "</td><td id=\"b" + n + "\">x</td></tr>";
    }
    return html + "</tbody></table>";
}

std::string Call(const char* function, const std::string& op, int n, int k)
{
    return std::string("pageOps.") + function + "('" + op + "', " + (n ? std::to_string(n) + ", " : "") +
           std::to_string(k) + ");";
}

void RunOperation(benchmark::State& state, const std::string& op, int n, int k)
{
    const std::string page = "<html><body>" + TableOfRows(n) + "</body></html>";
    double cpuSeconds = 0;
    for (auto _ : state) {
        EventLoop loop;
        HtmlPage htmlPage(loop, "file:///bench/page.html");
        std::string errors;
        htmlPage.setMessageSink([&](const std::string& message) { errors += message + "\n"; });
        htmlPage.load(page);
        ScriptEngine& script = htmlPage.script();
        script.setTimeBudget(std::chrono::minutes(10));
        Variant ignored;
        script.execute(OperationsScript(), "page_ops.js", 1, &ignored);
        script.execute(Call("prepare", op, n, k), "prepare", 1, &ignored);
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = script.execute(Call("run", op, 0, k), "run", 1, &ignored);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        cpuSeconds += ThreadCpuSeconds() - cpuStart;
        if (FAILED(hr) || !errors.empty()) {
            state.SkipWithError(("the script failed: " + errors).c_str());
            break;
        }
        state.SetIterationTime(elapsed.count());
    }
    // Operations per second of the timed runs, inverted: the time of one.
    state.counters["per_op"] =
        benchmark::Counter(k, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (state.iterations() > 0)
        state.counters["cpu_per_op"] =
            cpuSeconds / (static_cast<double>(k) * static_cast<double>(state.iterations()));
}

void RegisterOperations()
{
    for (const char* op : operations)
        for (int n : sizes)
            for (int k : sizes)
                benchmark::RegisterBenchmark(
                    (std::string("PageOps/") + op + "/N=" + std::to_string(n) + "/K=" + std::to_string(k))
                        .c_str(),
                    [op, n, k](benchmark::State& state) { RunOperation(state, op, n, k); })
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Repetitions(5)
                    ->ComputeStatistics("min",
                                        [](const std::vector<double>& runs) {
                                            return *std::min_element(runs.begin(), runs.end());
                                        })
                    ->ReportAggregatesOnly(true)
                    ->Unit(benchmark::kMillisecond);
}

// A page for a browser: prepares untimed, times the run with the page's
// clock, writes "op n k milliseconds" into #result.
void WritePages(const std::string& directory)
{
    for (const char* op : operations) {
        for (int n : sizes) {
            for (int k : sizes) {
                const std::string name =
                    std::string(op) + "-" + std::to_string(n) + "-" + std::to_string(k) + ".html";
                std::ofstream out(directory + "/" + name, std::ios::binary);
                out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre "
                       "id=\"result\"></pre>"
                    << TableOfRows(n) << "<script>\n"
                    << OperationsScript() << "\n"
                    << Call("prepare", op, n, k) << "\nvar started = performance.now();\n"
                    << Call("run", op, 0, k) << "\nvar took = performance.now() - started;\n"
                    << "document.getElementById('result').textContent = '" << op << " " << n << " " << k
                    << " ' + took.toFixed(3);\n</script></body></html>\n";
                if (!out) throw std::runtime_error("cannot write " + directory + "/" + name);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-pages") == 0 && i + 1 < argc) {
            WritePages(argv[i + 1]);
            return 0;
        }
    }
    RegisterOperations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
