#pragma once
#include <cstddef>
#include <string>

// How one test script ended: every step passed; a step failed (which, and
// why); or the script is only a placeholder (not runnable, which is no
// failure).
struct TestOutcome {
    enum class Verdict { Passed, Failed, NotRunnable };

    Verdict verdict = Verdict::Passed;
    // The failing step, counted from 1; 0 when no step is to blame (a
    // script that cannot be read, a run that was cut off).
    std::size_t step = 0;
    // The failing step as the script writes it.
    std::string stepText;
    std::string reason;

    static TestOutcome Failure(std::string reason, std::size_t step = 0, std::string stepText = "")
    {
        return {Verdict::Failed, step, std::move(stepText), std::move(reason)};
    }
};
