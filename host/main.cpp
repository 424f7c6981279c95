// vqforms: the browser program that hosts the component libraries.
#include <iostream>
#include <string>
#include <vector>

#include "host/cli/EvalCommand.h"
#include "host/cli/MdgCommand.h"
#include "host/cli/RegisterCommand.h"
#include "host/cli/RunCommand.h"
#include "host/cli/TranscodeCommand.h"

namespace {

void PrintHelp(std::ostream& out)
{
    out << "usage: vqforms COMMAND [ARGUMENTS]\n\n"
           "commands:\n"
        << EvalCommand::Usage() << "\n"
        << MdgCommand::Usage() << "\n"
        << RunCommand::Usage() << "\n"
        << TranscodeCommand::Usage() << "\n"
        << RegisterCommand::Usage() << "\n"
        << "vqforms --help\n  Shows this text.\n";
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
        PrintHelp(std::cout);
        return arguments.empty() ? 2 : 0;
    }
    const std::string command = arguments[0];
    arguments.erase(arguments.begin());
    if (command == "eval") return EvalCommand::Run(arguments, std::cout, std::cerr);
    if (command == "mdg") return MdgCommand::Run(arguments, std::cout, std::cerr);
    if (command == "run") return RunCommand::Run(arguments, std::cout, std::cerr);
    if (command == "transcode") return TranscodeCommand::Run(arguments, std::cout, std::cerr);
    if (command == "register") return RegisterCommand::Register(arguments, std::cout, std::cerr);
    if (command == "unregister") return RegisterCommand::Unregister(arguments, std::cout, std::cerr);
    std::cerr << "vqforms: unknown command \"" << command << "\" (see vqforms --help)\n";
    return 2;
}
