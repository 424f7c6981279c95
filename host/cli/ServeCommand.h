#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `vqforms serve PAGE|URL|DIR [--port N] [--open]`: runs the page in the
// host and shows it, live, in any browser on this machine (the live view),
// until interrupted.
class ServeCommand {
public:
    // What the command does: the end of its --help.
    static const char* Usage();
    // Returns the process exit code: 0 when stopped by Ctrl-C (or SIGTERM),
    // 1 when the server cannot start, 2 for bad arguments or an unreadable page.
    static int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
};
