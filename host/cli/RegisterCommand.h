#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `vqforms register [LIBRARY]…` and `vqforms unregister [LIBRARY]…`: each
// component library enters its classes in the registry (its own
// DllRegisterServer) or takes them out again (DllUnregisterServer). With no
// LIBRARY, the product libraries in the program's folder that were built.
class RegisterCommand {
public:
    // What the command does: the end of its --help.
    static const char* Usage();
    // Return the process exit code: 0 when every library was done, 1 when
    // one could not be loaded or failed, 2 for bad arguments.
    static int Register(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
    static int Unregister(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);

private:
    enum class Action { Register, Unregister };

    static const char* CommandName(Action action);
    static int Run(Action action, const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& errors);
    // The product libraries that exist in the program's folder; notes those that do not.
    static std::vector<std::string> BuiltProductLibraries(std::ostream& out);
    static bool Apply(Action action, const std::string& library, std::ostream& out, std::ostream& errors);
};
