// vqforms: the browser program that hosts the component libraries.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "host/cli/CommandLine.h"
#include "host/cli/EvalCommand.h"
#include "host/cli/MdgCommand.h"
#include "host/cli/RegisterCommand.h"
#include "host/cli/RunCommand.h"
#include "host/cli/ServeCommand.h"
#include "host/cli/TestCommand.h"
#include "host/cli/TranscodeCommand.h"

namespace {

using CommandRun = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);

// One subcommand: its name must match the first argument exactly, its summary shows in help, and
// run gets the arguments after the name along with standard output and standard error.
struct Command {
    const char* name;
    const char* summary;
    CommandRun run;
};

// Help lists the commands in this order, and main takes the first entry whose name matches.
constexpr Command kCommands[] = {
    {"eval", "Evaluates an expression against an XML document", &EvalCommand::Run},
    {"mdg", "Computes model item properties over an instance", &MdgCommand::Run},
    {"run", "Loads a page headless, does what a user would, prints the outcome", &RunCommand::Run},
    {"serve", "Shows a page running in the host live in a browser on this machine", &ServeCommand::Run},
    {"test", "Runs scripted form tests headless and reports their outcomes", &TestCommand::Run},
    {"transcode", "Prints a document as the browser gets it after the page filter", &TranscodeCommand::Run},
    {"register", "Enters component libraries' classes in the registry", &RegisterCommand::Register},
    {"unregister", "Takes component libraries' classes out of the registry", &RegisterCommand::Unregister},
};

std::string Help()
{
    // CLI::App here only formats the help text; each command's Run parses its own arguments.
    CLI::App app("The browser program that hosts the form components.", "vqforms");
    app.set_help_flag("-h,--help", "Prints this help and exits");
    for (const Command& command : kCommands) app.add_subcommand(command.name, command.summary);
    app.footer(
        "vqforms COMMAND --help prints a command's help. Errors go to standard error, one\n"
        "line each; the exit code is 2 for a command line that cannot be run, 1 for a\n"
        "run that failed. The registry is --registry FILE where a command takes it, else\n"
        "$VQFORMS_REGISTRY, else the file registry in the folder above the program's\n"
        "(a build or installation folder with bin/ in it) when there is one, else\n"
        "~/.config/vqforms/registry.");
    return app.help();
}

}  // namespace

int main(int argc, char** argv)
{
    // Drops the program name.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cerr << "vqforms: no command given (see vqforms --help)\n";
        return command_line::kUsageExit;
    }
    const std::string name = arguments.front();
    // Help is recognised only as the first argument; after a command name, the command itself
    // handles it.
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << Help();
        return 0;
    }
    // The command name is removed before the command runs, so it sees only its own arguments.
    arguments.erase(arguments.begin());
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        // Runs only after a known command is matched, so help and unknown names never reach it.
        command_line::UseInstallationRegistry();
        return command.run(arguments, std::cout, std::cerr);
    }
    // A leading dash picks the wording: for example, "--version" reports "unknown option
    // --version", while "frobnicate" reports "unknown command frobnicate".
    std::cerr << "vqforms: " << (name.starts_with("-") ? "unknown option " : "unknown command ") << name
              << " (see vqforms --help)\n";
    return command_line::kUsageExit;
}
