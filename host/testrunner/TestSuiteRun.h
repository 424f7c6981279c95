#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/testrunner/TestOutcome.h"

// Runs test cases each in a process of its own (a fork of this one), up to
// `jobs` at a time, and cuts off any that has not ended within the time
// limit: a case that hangs or crashes the browser is a failed case, never a
// hung or crashed run. The child runs `runCase` with the case's index and
// hands the outcome back through a pipe; its standard output and error are
// dropped. The process should run no other threads while cases start (a
// child could inherit a lock one of them held).
class TestSuiteRun {
public:
    using CaseRunner = std::function<TestOutcome(std::size_t index)>;

    TestSuiteRun(std::size_t jobs, std::chrono::milliseconds timeLimit) : jobs_(jobs), timeLimit_(timeLimit)
    {
    }

    // The outcomes of cases 0 … count-1, in that order. `skip` marks the
    // cases that need no run and already have their outcome in `outcomes`.
    void run(std::size_t count, const CaseRunner& runCase, std::vector<TestOutcome>& outcomes,
             const std::vector<bool>& skip) const;

    // An outcome as the child writes it to the pipe, and read back.
    static std::string Serialize(const TestOutcome& outcome);
    static bool Deserialize(const std::string& text, TestOutcome& outcome);

private:
    std::size_t jobs_;
    std::chrono::milliseconds timeLimit_;
};
