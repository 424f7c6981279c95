/*
 * Runs the register and unregister commands. Both public entry points go through Run with an
 * Action. Run reads the optional LIBRARY names through command_line::Run and passes each library
 * to Apply. Apply opens the library with ComponentLibrary::Open, calls its registerServer or
 * unregisterServer, and prints either where the classes went or the error text. When no names are
 * given, BuiltProductLibraries supplies the product libraries whose files exist in the program's
 * folder. Every library is tried even after one fails, and the exit code says whether all of them
 * succeeded.
 */
#include "host/cli/RegisterCommand.h"

#include <filesystem>
#include <ostream>

#include "host/cli/CommandLine.h"
#include "host/components/ComponentLibrary.h"
#include "host/components/ComponentLoader.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"

namespace {

constexpr const char* kProductLibraries[] = {"libformcore.so", "libformhook.so", "libformbar.so"};

}  // namespace

const char* RegisterCommand::Usage()
{
    return "Enters each component library's classes in the registry, or takes them out\n"
           "($VQFORMS_REGISTRY, else the file registry in the folder above the program's\n"
           "when there is one, else ~/.config/vqforms/registry). With no LIBRARY, the\n"
           "product libraries in the program's folder (libformcore.so, libformhook.so,\n"
           "libformbar.so) that exist. Exits with 1 when a library cannot be loaded or\n"
           "fails.\n";
}

int RegisterCommand::Register(const std::vector<std::string>& arguments, std::ostream& out,
                              std::ostream& errors)
{
    return Run(Action::Register, arguments, out, errors);
}

int RegisterCommand::Unregister(const std::vector<std::string>& arguments, std::ostream& out,
                                std::ostream& errors)
{
    return Run(Action::Unregister, arguments, out, errors);
}

const char* RegisterCommand::CommandName(Action action)
{
    return action == Action::Register ? "register" : "unregister";
}

int RegisterCommand::Run(Action action, const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& errors)
{
    const char* command = CommandName(action);
    std::vector<std::string> named;
    return command_line::Run(
        command,
        action == Action::Register ? "Enters component libraries' classes in the registry."
                                   : "Takes component libraries' classes out of the registry.",
        arguments, out, errors,
        [&](CLI::App& app) {
            app.add_option("LIBRARY", named,
                           "A component library: a path, or a file name in the program's folder");
            app.footer(Usage());
        },
        [&] {
            // A damaged registry is reported, but the run goes on and every library is still
            // processed.
            std::string damage = Registry::Process().damage();
            if (!damage.empty()) errors << "vqforms " << command << ": " << damage << "\n";
            // If none of the product libraries was built, the list is empty, the loop does nothing
            // and the command exits with 0.
            std::vector<std::string> libraries = named.empty() ? BuiltProductLibraries(out) : named;
            bool allDone = true;
            for (const std::string& library : libraries)
                allDone = Apply(action, library, out, errors) && allDone;
            return allDone ? 0 : command_line::kFailureExit;
        });
}

std::vector<std::string> RegisterCommand::BuiltProductLibraries(std::ostream& out)
{
    std::vector<std::string> built;
    for (const char* library : kProductLibraries) {
        // Only the existence of the resolved path is checked here. Loading it is Apply's job, so a
        // skipped library does not affect the exit code.
        if (std::filesystem::exists(component_loader::LibraryPath(library)))
            built.push_back(library);
        else
            out << "skipped " << library << ": not built\n";
    }
    return built;
}

bool RegisterCommand::Apply(Action action, const std::string& library, std::ostream& out,
                            std::ostream& errors)
{
    const bool registering = action == Action::Register;
    std::unique_ptr<ComponentLibrary> opened;
    HRESULT hr = ComponentLibrary::Open(library, &opened);
    // The server call runs only when the open succeeded, so the single FAILED test below covers a
    // failure from either step.
    if (SUCCEEDED(hr)) hr = registering ? opened->registerServer() : opened->unregisterServer();
    if (FAILED(hr)) {
        // Prints the error text that error_info::Take returns for whichever step failed, then
        // reports the failure to Run.
        errors << "vqforms " << CommandName(action) << ": " << error_info::Take() << "\n";
        return false;
    }
    // Names the path the library was loaded from and the registry file that Registry::Process
    // points at.
    out << (registering ? "registered " : "unregistered ") << opened->path()
        << (registering ? " in " : " from ") << Registry::Process().filePath() << "\n";
    return true;
}
