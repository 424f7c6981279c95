/*
 * Runs an EchoServer in a forked child and tells the parent its port through a pipe. start makes a
 * report pipe and a lifeline pipe, forks, and reads the report until the child closes it. The
 * child serves until its read on the lifeline returns end of file, which happens once the parent's
 * end closes, in stop or at exit. stop closes that end and reaps the child, and the destructor
 * calls stop.
 */
#include "host/testrunner/EchoProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/testrunner/EchoServer.h"

namespace {

// In the server's process: listens, tells the run its port (or why it
// cannot listen) and serves until the run closes its end of the lifeline.
[[noreturn]] void Serve(int report, int lifeline)
{
    EchoServer server;
    std::string error;
    const std::string message = server.start(error) ? "port " + std::to_string(server.port()) : error;
    (void)!::write(report, message.data(), message.size());
    ::close(report);
    char ignored = 0;
    // The server keeps running while this read blocks; an interrupted read is tried again.
    while (::read(lifeline, &ignored, 1) != 0 && errno == EINTR) {
    }
    server.stop();
    ::_exit(0);
}

}  // namespace

EchoProcess::~EchoProcess()
{
    stop();
}

bool EchoProcess::start(std::string& error)
{
    std::array<int, 2> report{};
    std::array<int, 2> lifeline{};
    // O_CLOEXEC keeps these ends out of programs exec'd later, so a stray copy of the lifeline's
    // write end cannot keep the server alive.
    if (::pipe2(report.data(), O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(lifeline.data(), O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    // Flushing stdio before the fork keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(report[0]);
        ::close(lifeline[1]);
        Serve(report[1], lifeline[0]);
    }
    ::close(report[1]);
    ::close(lifeline[0]);
    if (pid_ < 0) {
        error = std::string("cannot start the echo server's process: ") + std::strerror(errno);
        ::close(report[0]);
        ::close(lifeline[1]);
        return false;
    }
    lifeline_ = lifeline[1];
    std::string message;
    std::array<char, 256> buffer{};
    for (;;) {
        const ssize_t read = ::read(report[0], buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR) continue;
        // End of file, from the child closing its end or ending, or a read error stops the read.
        if (read <= 0) break;
        message.append(buffer.data(), static_cast<std::size_t>(read));
    }
    ::close(report[0]);
    if (message.starts_with("port ")) {
        // atoi gives 0 for text that is not a number, and that falls through to the failure path.
        port_ = std::atoi(message.c_str() + 5);
        if (port_ > 0) return true;
    }
    error = message.empty() ? "the echo server's process ended before it listened" : message;
    // Closing the lifeline lets a child that is still running leave its wait, so that stop can
    // reap it.
    stop();
    return false;
}

void EchoProcess::stop()
{
    if (lifeline_ >= 0) ::close(lifeline_);
    lifeline_ = -1;
    // An interrupted waitpid is retried. pid_ is -1 when start never forked, so there is nothing
    // to wait for.
    if (pid_ > 0)
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    pid_ = -1;
    port_ = 0;
}
