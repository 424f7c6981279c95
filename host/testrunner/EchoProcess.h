#pragma once
#include <sys/types.h>

#include <string>

// The echo server of a run in a process of its own: the run's process then
// starts no threads, so the processes it forks for its cases cannot inherit
// a lock some other thread held at the moment of the fork. The server goes
// when the object goes, or when the run's process ends (it waits on a pipe
// the run holds).
class EchoProcess {
public:
    EchoProcess() = default;
    ~EchoProcess();
    EchoProcess(const EchoProcess&) = delete;
    EchoProcess& operator=(const EchoProcess&) = delete;

    // Starts the server; false with `error` when it cannot listen.
    bool start(std::string& error);
    void stop();
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    // The run's end of the pipe the server waits on.
    int lifeline_ = -1;
    int port_ = 0;
};
