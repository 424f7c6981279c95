#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `vqforms test [--forms DIR] [--baseline FILE] [--write-baseline FILE]
// [--jobs N] [--time-limit SECONDS] SCRIPT.xml…|DIR…`: runs scripted form
// tests headless and prints a table of their outcomes.
class TestCommand {
public:
    // What the command does: the end of its --help.
    static const char* Usage();
    // Returns the process exit code: 0 when every script passed (with a
    // baseline: every script it lists that ran), 1 otherwise, 2 for bad
    // arguments.
    static int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
};
