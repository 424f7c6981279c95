/*
 * Runs each test case in a forked child and gathers the outcomes in the parent. run starts
 * children up to the job limit, passing over cases marked in skip, and polls their pipes. Each
 * child silences its output, runs the case, writes Serialize's text for the outcome to its pipe
 * and exits. When a pipe reaches end of file, Finish reaps the child and returns the outcome from
 * Deserialize; if the text is incomplete or malformed, it returns a failure naming the signal or
 * exit status. A child still running at its deadline is killed and recorded as cut off.
 */
#include "host/testrunner/TestSuiteRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// One case running in a child process.
struct RunningCase {
    pid_t pid;
    int pipe;
    std::size_t index;
    Clock::time_point deadline;
    std::string received;
};

// Retries when a signal interrupts write and carries on after partial writes. Any other error, or
// a write of zero bytes, drops the rest silently; the parent then holds a truncated text, which
// Deserialize rejects.
void WriteAll(int descriptor, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        written += static_cast<std::size_t>(count);
    }
}

// In the child: nothing it prints reaches the run's table.
void SilenceOutput()
{
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0) return;
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
}

// Never returns. _exit runs no atexit handlers or static destructors and flushes no stdio, so the
// forked copy runs none of the parent's exit-time cleanup.
[[noreturn]] void RunChild(const TestSuiteRun::CaseRunner& runCase, std::size_t index, int pipe)
{
    SilenceOutput();
    TestOutcome outcome;
    try {
        outcome = runCase(index);
    } catch (const std::exception& error) {
        outcome = TestOutcome::Failure(std::string("the run broke off: ") + error.what());
    } catch (...) {
        outcome = TestOutcome::Failure("the run broke off");
    }
    WriteAll(pipe, TestSuiteRun::Serialize(outcome));
    ::close(pipe);
    ::_exit(0);
}

// What ended a child that handed back no outcome.
std::string EndOf(int status)
{
    if (WIFSIGNALED(status))
        return "the run crashed (signal " + std::to_string(WTERMSIG(status)) + ", " +
               strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status))
        return "the run ended without an outcome (exit " + std::to_string(WEXITSTATUS(status)) + ")";
    return "the run ended without an outcome";
}

TestOutcome Finish(RunningCase& running)
{
    ::close(running.pipe);
    int status = 0;
    // Retries the wait when a signal interrupts it. This also reaps a killed child, so it does not
    // linger as a zombie.
    while (::waitpid(running.pid, &status, 0) < 0 && errno == EINTR) {
    }
    TestOutcome outcome;
    // Only a complete, well-formed text counts. A child that died partway through writing leaves a
    // partial text and is reported by its wait status instead.
    if (TestSuiteRun::Deserialize(running.received, outcome)) return outcome;
    return TestOutcome::Failure(EndOf(status));
}

// A field: its length, ":", its bytes.
void AppendField(std::string& text, const std::string& field)
{
    text += std::to_string(field.size()) + ":" + field;
}

// Takes one field off the front of text. For "5:click0:" the colon is at 1, the length is 5 and
// the field is "click", leaving "0:". A missing colon, an empty or non-numeric length, or a length
// longer than what follows the colon fails.
bool ReadField(std::string_view& text, std::string& field)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + colon, length);
    if (error != std::errc() || end != text.data() + colon || length > text.size() - colon - 1) return false;
    field = std::string(text.substr(colon + 1, length));
    text.remove_prefix(colon + 1 + length);
    return true;
}

}  // namespace

// Writes four fields in order: the verdict as a number, the step, the step text and the reason.
// Verdict 1 at step 3 with step text "click" and an empty reason gives "1:11:35:click0:".
std::string TestSuiteRun::Serialize(const TestOutcome& outcome)
{
    std::string text;
    AppendField(text, std::to_string(static_cast<int>(outcome.verdict)));
    AppendField(text, std::to_string(outcome.step));
    AppendField(text, outcome.stepText);
    AppendField(text, outcome.reason);
    return text;
}

bool TestSuiteRun::Deserialize(const std::string& text, TestOutcome& outcome)
{
    std::string_view rest = text;
    std::string verdict, step;
    if (!ReadField(rest, verdict) || !ReadField(rest, step) || !ReadField(rest, outcome.stepText) ||
        !ReadField(rest, outcome.reason) || !rest.empty())
        return false;
    if (verdict != "0" && verdict != "1" && verdict != "2") return false;
    outcome.verdict = static_cast<TestOutcome::Verdict>(verdict[0] - '0');
    const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), outcome.step);
    return error == std::errc() && end == step.data() + step.size();
}

void TestSuiteRun::run(std::size_t count, const CaseRunner& runCase, std::vector<TestOutcome>& outcomes,
                       const std::vector<bool>& skip) const
{
    outcomes.resize(count);
    std::vector<RunningCase> running;
    std::size_t next = 0;
    const std::size_t jobs = std::max<std::size_t>(jobs_, 1);
    for (;;) {
        while (next < count && skip[next]) ++next;
        while (running.size() < jobs && next < count) {
            std::array<int, 2> ends{};
            if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
                outcomes[next++] =
                    TestOutcome::Failure(std::string("cannot make a pipe: ") + std::strerror(errno));
            } else {
                // Flushing every stdio stream first keeps the child from inheriting buffered
                // output that the parent has not written yet.
                std::fflush(nullptr);
                // The parent closes the write end right after forking. Otherwise the parent and
                // every later child would hold it open, and the read end would never see end of
                // file.
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ::close(ends[0]);
                    RunChild(runCase, next, ends[1]);
                }
                ::close(ends[1]);
                if (pid < 0) {
                    ::close(ends[0]);
                    outcomes[next++] =
                        TestOutcome::Failure(std::string("cannot start a process: ") + std::strerror(errno));
                } else {
                    running.push_back({pid, ends[0], next++, Clock::now() + timeLimit_, {}});
                }
            }
            while (next < count && skip[next]) ++next;
        }
        if (running.empty()) return;
        // The 100 ms poll timeout means deadlines are still checked about ten times a second when
        // no child writes anything.
        std::vector<pollfd> watched;
        for (const RunningCase& each : running) watched.push_back({each.pipe, POLLIN, 0});
        ::poll(watched.data(), watched.size(), 100);
        // Walks backwards, so erasing entry i shifts only entries already handled and watched[i]
        // stays aligned with running[i].
        for (std::size_t i = running.size(); i-- > 0;) {
            RunningCase& each = running[i];
            bool ended = false;
            if (watched[i].revents != 0) {
                std::array<char, 4096> buffer{};
                const ssize_t read = ::read(each.pipe, buffer.data(), buffer.size());
                if (read > 0)
                    each.received.append(buffer.data(), static_cast<std::size_t>(read));
                else if (read == 0 || errno != EINTR)
                    ended = true;
            }
            if (!ended && Clock::now() >= each.deadline) {
                ::kill(each.pid, SIGKILL);
                Finish(each);
                // Whole seconds, truncated: a 2500 ms limit reads as 2 s.
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeLimit_).count();
                outcomes[each.index] =
                    TestOutcome::Failure("cut off: the case did not end within its time limit (" +
                                         std::to_string(seconds) + " s)");
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (!ended) continue;
            outcomes[each.index] = Finish(each);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
