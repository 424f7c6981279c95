#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `vqforms run PAGE [--do ACTION]… [--dump dom|text] [--script-timeout MS]`:
// loads a page headless, runs its scripts and behaviours, performs each
// action as a user would, then prints the page.
class RunCommand {
public:
    // What the command does: the end of its --help.
    static const char* Usage();
    // Returns the process exit code: 0 on success, 1 when an action cannot
    // be performed, 2 for bad arguments or an unreadable page.
    static int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
};
