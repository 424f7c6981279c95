#pragma once
#include <string>
#include <vector>

// A port on 127.0.0.1 that listens but never accepts: its queue is filled
// at once, so a new connection is never completed and only a connect time
// limit ends the wait.
class UnacceptedListener {
public:
    UnacceptedListener();
    ~UnacceptedListener();
    UnacceptedListener(const UnacceptedListener&) = delete;
    UnacceptedListener& operator=(const UnacceptedListener&) = delete;

    std::string url() const;

    // How long a timed-out connection waited, as libcurl's message says
    // ("… after 300 ms …"); -1 when the message does not say.
    static long MillisecondsWaited(const std::string& error);

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> queued_;
};
