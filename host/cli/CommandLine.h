#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// How every vqforms command reads its command line and ends: options are
// declared on a CLI11 App, `--help` prints the command's help, `--` ends
// the options (so that an argument may begin with "-"), and every error is
// one line "vqforms COMMAND: what is wrong" on standard error with exit
// code 2 for a command line that cannot be run as given (usage, a value out
// of range, an input it names that cannot be read) and 1 for a run that
// failed.
namespace command_line {

inline constexpr int kUsageExit = 2;
inline constexpr int kFailureExit = 1;

// Thrown to end a command; the text says why.
struct CommandError {
    std::string message;
    int exitCode = kUsageExit;
};
CommandError UsageError(std::string message);
CommandError Failure(std::string message);

// Runs the command `name` ("eval"): `declare` puts its options on the App,
// then the arguments are parsed and `run` returns the exit code. Help goes
// to `out`; a CommandError thrown by `declare`'s checks or by `run` ends the
// command as it says.
int Run(const std::string& name, const std::string& description, const std::vector<std::string>& arguments,
        std::ostream& out, std::ostream& errors, const std::function<void(CLI::App&)>& declare,
        const std::function<int()>& run);

// A whole number of `unit` ("milliseconds", or "" for a count) in
// [minimum, maximum]; a UsageError naming `option` otherwise.
std::int64_t ParseWholeNumber(const std::string& option, const std::string& text, std::int64_t minimum,
                              std::int64_t maximum, const std::string& unit = "");

// The longest time a command line may name, in milliseconds: the longest
// delay a page's timer takes (2^31 - 1 ms, about 24.8 days).
inline constexpr std::int64_t kMaxMilliseconds = 2147483647;
// A duration in milliseconds, 0 to kMaxMilliseconds.
std::int64_t ParseMilliseconds(const std::string& option, const std::string& text);

// A value option that may be given more than once, the last one counting.
CLI::Option* AddOption(CLI::App& app, const std::string& name, std::string& value,
                       const std::string& valueName, const std::string& description);
// An option given once for each value ("--do A --do B").
CLI::Option* AddList(CLI::App& app, const std::string& name, std::vector<std::string>& values,
                     const std::string& valueName, const std::string& description);

// A registry file named on the command line (--registry FILE) must exist:
// a name mistyped would otherwise run on an empty registry. "" is no file
// named.
void CheckRegistryFile(const std::string& file);

// The registry of the build or installation the program runs from: the
// file "registry" in the folder above the program's (the build folder
// beside bin/), when there is one; else "".
std::string InstallationRegistry();
// Makes InstallationRegistry() the process's registry when there is one and
// $VQFORMS_REGISTRY names none; before anything opens the registry.
void UseInstallationRegistry();

// Each value of each option, in the order the command line gave them:
// options whose relative order matters (mdg's properties and changes).
std::vector<std::pair<const CLI::Option*, std::string>> ValuesInOrder(const CLI::App& app);

}  // namespace command_line
