#pragma once
#include <chrono>

// The time one run of script may take, and how deep runs nest. A run is one
// entry of the host into script; the runs that script starts through the host
// (script calls host calls script) nest inside it and share its budget. Once
// spent, the budget stays spent until the outermost run ends, so every level
// stops and script cannot catch its way past the stop.
class ScriptRunBudget {
public:
    // Each nested run costs native stack; past this depth a run is refused.
    static constexpr int maximumDepth = 64;

    void setLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    std::chrono::milliseconds limit() const { return limit_; }

    // A run starts; the outermost one starts the clock.
    void enter();
    void leave();
    bool isOutermost() const { return depth_ == 1; }
    bool isTooDeep() const { return depth_ > maximumDepth; }
    // True once the outermost run has lasted longer than the limit, and
    // whenever no run is active: script runs only inside a run, and what the
    // heap would run on its own outside one (a finalizer at a garbage
    // collection) is stopped at once.
    bool spent();
    // spent(), reading the clock only on every so many calls: for checks
    // made in the interpreter's hottest native paths.
    bool spentSampled();

private:
    using Clock = std::chrono::steady_clock;

    std::chrono::milliseconds limit_{5000};
    Clock::time_point deadline_;
    int depth_ = 0;
    unsigned samples_ = 0;
    bool spent_ = false;
};
