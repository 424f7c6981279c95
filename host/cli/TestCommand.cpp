/*
 * Gathers test scripts from the files and folders given, gives each a display name and a forms
 * folder, copies those forms folders to a temporary folder, reads every script, then runs the
 * runnable ones in parallel through TestSuiteRun while a local echo process answers the forms'
 * echo service, and finally prints a table, the counts and the baseline comparison. RunTests keeps
 * this order: the options and the registry are checked first, the forms copies exist before any
 * script runs, and scripts that cannot be read or are placeholders get their outcomes up front and
 * are marked to skip. The network settings point at the echo server only while the suite runs.
 * files, scripts, outcomes and skip are indexed alike, so they must stay in the same order.
 * FormsCopy and EchoStandIn undo their changes in their destructors.
 */
#include "host/cli/TestCommand.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <thread>

#include "host/cli/CommandLine.h"
#include "host/cli/CommandLineTools.h"
#include "host/cli/HeadlessBrowser.h"
#include "host/testrunner/Baseline.h"
#include "host/testrunner/EchoProcess.h"
#include "host/testrunner/EchoServer.h"
#include "host/testrunner/TestCaseRun.h"
#include "host/testrunner/TestReport.h"
#include "host/testrunner/TestScript.h"
#include "host/testrunner/TestSuiteRun.h"
#include "platform/net/NetworkSettings.h"

namespace {

namespace fs = std::filesystem;
using command_line::AddOption;
using command_line::Failure;
using command_line::UsageError;

// A folder holding this file counts as the scripts' folder in ScriptsRoot.
constexpr const char* kGrammarFile = "test-case.xsd";
// Used when --time-limit is not given.
constexpr std::int64_t kDefaultTimeLimitSeconds = 30;
// Upper bound both for --jobs and for the processor count used by default.
constexpr std::int64_t kMaxJobs = 64;

struct TestOptions {
    std::vector<std::string> scripts;
    std::string forms;
    std::string baseline;
    std::string writeBaseline;
    std::string jobs;
    std::string timeLimit;
    std::string registry;
};

// One script of the run: its file, its name in the table and the baseline
// (relative to the scripts' folder) and the folder its forms are in.
struct ScriptFile {
    fs::path path;
    // The path relative to the scripts' folder with forward slashes, for example "group/case.xml".
    // Describe falls back to the full path when no relative path fits.
    std::string name;
    // Replaced by the temporary copy in RunTests before any script runs.
    fs::path forms;
};

void Declare(CLI::App& app, TestOptions& options)
{
    app.add_option("SCRIPT", options.scripts, "Test scripts, or folders searched for them (*.xml)")
        ->required()
        ->type_name("SCRIPT.xml|DIR");
    AddOption(app, "--forms", options.forms, "DIR",
              "The folder the scripts' open steps name forms in (default: forms beside the scripts' folder)");
    AddOption(app, "--baseline", options.baseline, "FILE",
              "Fails only when a script FILE lists does not pass");
    AddOption(app, "--write-baseline", options.writeBaseline, "FILE",
              "Writes the scripts that passed to FILE");
    AddOption(app, "--jobs", options.jobs, "N", "How many scripts run at once (default: one per processor)");
    AddOption(app, "--time-limit", options.timeLimit, "SECONDS",
              "How long one script may run before it is cut off as failed (30)");
    AddOption(app, "--registry", options.registry, "FILE", "The registry to use");
    app.footer(TestCommand::Usage());
}

// The scripts' folder: the nearest folder above the script holding the
// grammar, else the folder named on the command line, else the script's own.
fs::path ScriptsRoot(const fs::path& script, const fs::path& named)
{
    std::error_code error;
    // Climbs from the script's folder towards the root. For /t/suite/a/b.xml with
    // /t/suite/test-case.xsd present, it returns /t/suite.
    for (fs::path folder = script.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (fs::is_regular_file(folder / kGrammarFile, error)) return folder;
        // At the filesystem root, parent_path gives the same path again, so without this break the
        // loop would never end.
        if (folder == folder.parent_path()) break;
    }
    return named.empty() ? script.parent_path() : named;
}

// Walks the folder recursively and takes every regular file ending in .xml. The first error stops
// the walk and becomes a UsageError.
std::vector<fs::path> ScriptsIn(const fs::path& folder)
{
    std::vector<fs::path> scripts;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().extension() == ".xml") scripts.push_back(it->path());
    if (error) throw UsageError("cannot read the folder " + folder.string() + ": " + error.message());
    // Sorted so that the order of the runs and of the table does not depend on the order the
    // directory lists its entries in.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// With the default forms location, forms sit beside the scripts' folder: a root of /t/suite gives
// /t/forms. A --forms value is made absolute and normalised instead. Either way, a missing folder
// is a UsageError.
ScriptFile Describe(const fs::path& script, const fs::path& named, const std::string& forms)
{
    const fs::path root = ScriptsRoot(script, named);
    ScriptFile file{script, script.lexically_relative(root).generic_string(), {}};
    // An empty relative path, or one that climbs out of the root, is replaced by the script's full
    // path.
    if (file.name.empty() || file.name.starts_with("..")) file.name = script.generic_string();
    file.forms = forms.empty() ? root.parent_path() / "forms" : fs::absolute(forms).lexically_normal();
    std::error_code error;
    if (!fs::is_directory(file.forms, error))
        throw UsageError("no forms folder " + file.forms.string() +
                         (forms.empty() ? " beside the scripts' folder (give --forms DIR)" : ""));
    return file;
}

// Scripts are deduplicated by absolute, normalised path, so "a.xml" and "./a.xml", or a file also
// found through its folder, run only once, keeping the first position.
std::vector<ScriptFile> Gather(const TestOptions& options)
{
    std::vector<ScriptFile> files;
    std::set<fs::path> seen;
    for (const std::string& argument : options.scripts) {
        const fs::path named = fs::absolute(argument).lexically_normal();
        std::error_code error;
        std::vector<fs::path> scripts;
        if (fs::is_directory(named, error))
            scripts = ScriptsIn(named);
        else if (fs::is_regular_file(named, error))
            scripts.push_back(named);
        else
            throw UsageError(argument + ": no such script or folder");
        // Only a folder argument is passed on as the named folder. For a file argument ScriptsRoot
        // falls back to the script's own folder.
        const fs::path folder = fs::is_directory(named, error) ? named : fs::path();
        for (const fs::path& script : scripts)
            if (seen.insert(script).second) files.push_back(Describe(script, folder, options.forms));
    }
    if (files.empty()) throw UsageError("no test scripts (*.xml) found");
    return files;
}

// The processor count may be reported as 0; the clamp turns that into 1, and it turns a count
// above kMaxJobs (for example 128) into 64.
std::size_t Jobs(const TestOptions& options)
{
    if (!options.jobs.empty())
        return static_cast<std::size_t>(command_line::ParseWholeNumber("--jobs", options.jobs, 1, kMaxJobs));
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxJobs);
}

// --time-limit runs from 1 second to 24 hours; for example "90" gives 90000 ms.
std::chrono::milliseconds TimeLimit(const TestOptions& options)
{
    std::int64_t seconds = kDefaultTimeLimitSeconds;
    if (!options.timeLimit.empty())
        seconds = command_line::ParseWholeNumber("--time-limit", options.timeLimit, 1, 24 * 3600, "seconds");
    return std::chrono::seconds(seconds);
}

// The process's network settings with the echo service answered by the
// run's own server, for as long as the run lasts.
class EchoStandIn {
public:
    explicit EchoStandIn(int port) : saved_(NetworkSettings::Current())
    {
        NetworkSettings settings = saved_;
        const auto standIns = EchoServer::StandIns(port);
        settings.substitutes.insert(settings.substitutes.begin(), standIns.begin(), standIns.end());
        NetworkSettings::SetCurrent(std::move(settings));
    }
    // Restores the saved settings, which also happens when the suite run throws.
    ~EchoStandIn() { NetworkSettings::SetCurrent(saved_); }
    EchoStandIn(const EchoStandIn&) = delete;
    EchoStandIn& operator=(const EchoStandIn&) = delete;

private:
    NetworkSettings saved_;
};

// The forms folders of a run, copied to a temporary folder for as long as
// the run lasts: the forms then write and delete files (submissions to
// file: URLs) in the copies, never in the folders the scripts named.
class FormsCopy {
public:
    FormsCopy()
    {
        // mkdtemp fills in the six X's in place and creates the folder with mode 0700.
        // pattern.data() gives it the writable buffer it needs.
        std::string pattern = (fs::temp_directory_path() / "vqforms-testXXXXXX").string();
        if (!mkdtemp(pattern.data())) throw Failure("cannot make a temporary folder for the forms");
        folder_ = pattern;
    }
    // Removal errors are ignored, since a destructor must not throw.
    ~FormsCopy()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    FormsCopy(const FormsCopy&) = delete;
    FormsCopy& operator=(const FormsCopy&) = delete;

    // The copy of forms, made the first time it is asked for. A folder past
    // the size of a test suite's forms is refused rather than copied.
    fs::path copyOf(const fs::path& forms)
    {
        // Copies are keyed by the folder's path, so scripts sharing a forms folder share one copy.
        // Copies are named "1", "2" and so on in the order they are made.
        const auto known = copies_.find(forms);
        if (known != copies_.end()) return known->second;
        CheckSize(forms);
        const fs::path copy = folder_ / std::to_string(copies_.size() + 1);
        std::error_code error;
        // copy_symlinks copies links as links instead of following them.
        fs::copy(forms, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        if (error) throw Failure("cannot copy the forms folder " + forms.string() + ": " + error.message());
        copies_.emplace(forms, copy);
        return copy;
    }

private:
    // Up to 20,000 files and 512 MB (512 << 20 = 536,870,912 bytes).
    static constexpr std::size_t kMaxFiles = 20'000;
    static constexpr std::uintmax_t kMaxBytes = 512u << 20;

    static void CheckSize(const fs::path& forms)
    {
        std::size_t files = 0;
        std::uintmax_t bytes = 0;
        std::error_code error;
        for (fs::recursive_directory_iterator it(forms, error), end; !error && it != end;
             it.increment(error)) {
            if (!it->is_regular_file(error)) continue;
            bytes += it->file_size(error);
            // Checked after each file, so the walk stops at the first file past a limit instead of
            // counting the whole tree.
            if (++files > kMaxFiles || bytes > kMaxBytes)
                throw UsageError("the forms folder " + forms.string() +
                                 " is too large to copy for a run (over " + std::to_string(kMaxFiles) +
                                 " files or " + std::to_string(kMaxBytes >> 20) + " MB)");
        }
        // A read error here is a Failure rather than a UsageError.
        if (error) throw Failure("cannot read the forms folder " + forms.string() + ": " + error.message());
    }

    fs::path folder_;
    std::map<fs::path, fs::path> copies_;
};

// Runs one script in a browser of its own (in the case's own process).
TestOutcome RunScript(const TestOptions& options, const ScriptFile& file, const TestScript& script,
                      std::chrono::milliseconds timeLimit)
{
    // Messages from the browser are dropped. The script's outcome is all that is reported.
    HeadlessBrowser headless("vqforms test", options.registry, [](const std::string&) {});
    Browser& browser = headless.browser();
    browser.recordReportChannels({"errors"});
    // The load budget is the same as the time limit for the whole script.
    browser.setLoadBudget(timeLimit);
    TestOutcome outcome;
    {
        TestCaseRun run(browser, headless.dialogs(), headless.loop(), file.forms.string());
        outcome = run.run(script);
    }
    browser.closeAll();
    return outcome;
}

// Without a baseline, the exit code is 1 when any script failed. With one, only listed scripts
// that failed count. Passing scripts the baseline does not list are only counted in a hint. For
// example, with baseline {a, b}, where a passes, b fails and c passes, it prints one unlisted
// script, lists b and returns 1.
int Compare(const TestReport& report, const TestOptions& options, std::ostream& out)
{
    if (options.baseline.empty()) return report.anyFailed() ? command_line::kFailureExit : 0;
    std::string error;
    const std::optional<std::set<std::string>> baseline = Baseline::Read(options.baseline, error);
    if (!baseline) throw Failure(error);
    const std::vector<std::string> regressions = report.regressions(*baseline);
    const std::vector<std::string> passing = report.passing();
    const auto unlisted = std::count_if(passing.begin(), passing.end(),
                                        [&](const std::string& name) { return !baseline->count(name); });
    if (unlisted)
        out << unlisted << " script" << (unlisted == 1 ? "" : "s") << " passed that " << options.baseline
            << " does not list (--write-baseline records them)\n";
    if (regressions.empty()) {
        out << "baseline " << options.baseline << ": every script it lists that ran passed\n";
        return 0;
    }
    out << "baseline " << options.baseline << ": " << regressions.size() << " script"
        << (regressions.size() == 1 ? "" : "s") << " it lists failed:\n";
    for (const std::string& name : regressions) out << "  " << name << "\n";
    return command_line::kFailureExit;
}

int RunTests(const TestOptions& options, std::ostream& out, std::ostream& errors)
{
    // Checked before any folder is read or copied.
    command_line::CheckRegistryFile(options.registry);
    const std::size_t jobs = Jobs(options);
    const std::chrono::milliseconds timeLimit = TimeLimit(options);
    std::vector<ScriptFile> files = Gather(options);
    // Lives until RunTests returns, so the copies are removed only after the report.
    FormsCopy formsCopy;
    for (ScriptFile& file : files) file.forms = formsCopy.copyOf(file.forms);
    {
        HeadlessBrowser check("vqforms test", options.registry, [&errors](const std::string& line) {
            errors << command_line_tools::OneLine(line) << "\n";
        });
        check.reportMissingComponents(true);
    }

    std::vector<std::optional<TestScript>> scripts;
    std::vector<TestOutcome> outcomes(files.size());
    std::vector<bool> skip(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        // push_back keeps scripts[i] matched with files[i].
        scripts.push_back(ReadTestScript(files[i].path.string(), error));
        // A script that cannot be read is recorded as failed and skipped.
        if (!scripts.back()) {
            outcomes[i] =
                TestOutcome::Failure("the script cannot be read: " + command_line_tools::OneLine(error));
            skip[i] = true;
        } else if (const TestStep* placeholder = scripts.back()->placeholder()) {
            outcomes[i] = {TestOutcome::Verdict::NotRunnable, 0, placeholder->describe(),
                           placeholder->attribute("msg")};
            skip[i] = true;
        }
    }

    EchoProcess echo;
    std::string echoError;
    // Failure if the echo process cannot start.
    if (!echo.start(echoError)) throw Failure(echoError);
    {
        const EchoStandIn standIn(echo.port());
        // Flushed so that all text written so far is out before the scripts' own processes start.
        out.flush();
        errors.flush();
        TestSuiteRun(jobs, timeLimit)
            .run(
                files.size(),
                [&](std::size_t index) {
                    // skip is true for every index whose optional is empty, as well as for
                    // placeholders.
                    return RunScript(options, files[index], *scripts[index], timeLimit);
                },
                outcomes, skip);
    }
    echo.stop();

    std::vector<std::string> names;
    for (const ScriptFile& file : files) names.push_back(file.name);
    const TestReport report(std::move(names), std::move(outcomes));
    report.printTable(out);
    report.printCounts(out);
    // The comparison is made before the baseline is written, so --baseline and --write-baseline
    // may name the same file.
    const int exitCode = Compare(report, options, out);
    if (!options.writeBaseline.empty()) {
        std::string error;
        if (!Baseline::Write(options.writeBaseline, report.passing(), error)) throw Failure(error);
        out << "wrote " << options.writeBaseline << " (" << report.passing().size() << " scripts)\n";
        // When a baseline is written without --baseline, the exit code is 0 even if scripts
        // failed.
        if (options.baseline.empty()) return 0;
    }
    return exitCode;
}

}  // namespace

const char* TestCommand::Usage()
{
    return "Runs each test script headless: its steps open forms of the forms folder,\n"
           "act on their controls as a user would and check what the page then shows.\n"
           "Controls are named by kind and place (xf-output-2; xf-output-1\u00b71 in repeat\n"
           "item 1) or by id. Submissions to the test forms' echo service are answered\n"
           "by a server of the run on 127.0.0.1; the forms run from a copy of their\n"
           "folder, which goes at the end. Each script runs in a process of its\n"
           "own and is cut off as failed after the time limit. Prints one line per\n"
           "script (pass, FAIL with the first failing step and why, or not runnable for\n"
           "a placeholder) and the counts. Exits with 1 when a script failed (with\n"
           "--baseline: only when a script the baseline lists failed).\n";
}

int TestCommand::Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    TestOptions options;
    return command_line::Run(
        "test", "Runs scripted form tests headless and reports their outcomes.", arguments, out, errors,
        [&](CLI::App& app) { Declare(app, options); }, [&] { return RunTests(options, out, errors); });
}
