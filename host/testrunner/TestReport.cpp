/*
 * Turns the names and outcomes of a run, paired by index, into a padded table,
 * pass/fail/not-runnable counts grouped by each name's first folder, the names that passed, and
 * the baseline names that did not pass. Entry i of names_ and outcomes_ always describes the same
 * script.
 */
#include "host/testrunner/TestReport.h"

#include <algorithm>
#include <map>
#include <ostream>

namespace {

const char* VerdictText(TestOutcome::Verdict verdict)
{
    switch (verdict) {
        case TestOutcome::Verdict::Passed:
            return "pass";
        case TestOutcome::Verdict::Failed:
            return "FAIL";
        case TestOutcome::Verdict::NotRunnable:
            return "not runnable";
    }
    return "";
}

// The first folder of a script's name: its chapter.
std::string FolderOf(const std::string& name)
{
    // For example, "ch3/repeat.xml" gives "ch3", while a name with no slash is grouped under ".".
    const std::size_t slash = name.find('/');
    return slash == std::string::npos ? std::string(".") : name.substr(0, slash);
}

struct Counts {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t notRunnable = 0;

    void add(TestOutcome::Verdict verdict)
    {
        if (verdict == TestOutcome::Verdict::Passed) ++passed;
        if (verdict == TestOutcome::Verdict::Failed) ++failed;
        if (verdict == TestOutcome::Verdict::NotRunnable) ++notRunnable;
    }
};

// The not-runnable part appears only when there are some, as in "4 passed, 1 failed".
void PrintCounts(std::ostream& out, const Counts& counts)
{
    out << counts.passed << " passed, " << counts.failed << " failed";
    if (counts.notRunnable) out << ", " << counts.notRunnable << " not runnable";
}

}  // namespace

void TestReport::printTable(std::ostream& out) const
{
    // The name column is as wide as the longest name but never narrower than its header, and
    // padded only adds spaces, so no name is cut.
    std::size_t width = std::string("SCRIPT").size();
    for (const std::string& name : names_) width = std::max(width, name.size());
    const auto padded = [](const std::string& text, std::size_t size) {
        return text + std::string(size > text.size() ? size - text.size() : 0, ' ');
    };
    out << padded("SCRIPT", width) << "  " << padded("RESULT", 12) << "  STEP  WHY\n";
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const TestOutcome& outcome = outcomes_[i];
        out << padded(names_[i], width) << "  ";
        // A passing row ends right after "pass". Other rows add the verdict padded to 12, the step
        // padded to 4 ("-" when it is 0), then `click locator="b": ` and the reason; the step text
        // is shown only when a step is to blame.
        if (outcome.verdict == TestOutcome::Verdict::Passed) out << VerdictText(outcome.verdict);
        if (outcome.verdict != TestOutcome::Verdict::Passed) {
            out << padded(VerdictText(outcome.verdict), 12) << "  "
                << padded(outcome.step ? std::to_string(outcome.step) : "-", 4) << "  ";
            if (outcome.step && !outcome.stepText.empty()) out << outcome.stepText << ": ";
            out << outcome.reason;
        }
        out << "\n";
    }
}

void TestReport::printCounts(std::ostream& out) const
{
    std::map<std::string, Counts> byFolder;
    Counts all;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        byFolder[FolderOf(names_[i])].add(outcomes_[i].verdict);
        all.add(outcomes_[i].verdict);
    }
    // Folder lines appear only when the run spans more than one folder, in the map's sorted order,
    // and the total line always follows.
    if (byFolder.size() > 1) {
        for (const auto& [folder, counts] : byFolder) {
            out << folder << ": ";
            PrintCounts(out, counts);
            out << "\n";
        }
    }
    PrintCounts(out, all);
    out << "\n";
}

std::vector<std::string> TestReport::passing() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (outcomes_[i].verdict == TestOutcome::Verdict::Passed) names.push_back(names_[i]);
    return names;
}

std::vector<std::string> TestReport::regressions(const std::set<std::string>& baseline) const
{
    std::vector<std::string> failing;
    // Any verdict but Passed counts, so a baseline script that is now not runnable is reported
    // too; names outside the baseline never are.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (baseline.count(names_[i]) && outcomes_[i].verdict != TestOutcome::Verdict::Passed)
            failing.push_back(names_[i]);
    return failing;
}

bool TestReport::anyFailed() const
{
    // Only Failed counts, so not-runnable scripts do not make the run fail.
    return std::any_of(outcomes_.begin(), outcomes_.end(), [](const TestOutcome& outcome) {
        return outcome.verdict == TestOutcome::Verdict::Failed;
    });
}
