#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `vqforms mdg INSTANCE.xml [options]`: puts model item properties on the
// nodes of an instance, computes them through the engine's dependency graph,
// applies value changes one after the other and shows the outcome.
class MdgCommand {
public:
    // What the command does: the end of its --help.
    static const char* Usage();
    // Returns the process exit code: 0 on success, 1 when the graph refuses
    // or fails (a loop, an expression, a readonly node, an invalid
    // submission), 2 for bad arguments or an unreadable file.
    static int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
};
