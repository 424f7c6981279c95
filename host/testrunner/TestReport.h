#pragma once
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "host/testrunner/TestOutcome.h"

// What a run of test scripts prints: a table with one line per script
// (name, pass / FAIL / not runnable, the first failing step and why), the
// counts by folder of the scripts (their chapter) and in all, and against a
// baseline the scripts it lists that failed.
class TestReport {
public:
    TestReport(std::vector<std::string> names, std::vector<TestOutcome> outcomes)
        : names_(std::move(names)), outcomes_(std::move(outcomes))
    {
    }

    void printTable(std::ostream& out) const;
    // "N passed, M failed, K not runnable", by folder first.
    void printCounts(std::ostream& out) const;
    // The scripts that passed.
    std::vector<std::string> passing() const;
    // The scripts of the run that the baseline lists and that did not pass.
    std::vector<std::string> regressions(const std::set<std::string>& baseline) const;
    bool anyFailed() const;

private:
    std::vector<std::string> names_;
    std::vector<TestOutcome> outcomes_;
};
