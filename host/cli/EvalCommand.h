#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `vqforms eval EXPR FILE [options]`: compiles an expression through the
// engine, evaluates it against a document and prints the result.
class EvalCommand {
public:
    // What the command does: the end of its --help.
    static const char* Usage();
    // Returns the process exit code: 0 on success, 1 when the expression
    // fails, 2 for bad arguments or an unreadable file.
    static int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
};
