#pragma once
#include <string>

// Loads the component libraries that the host runs. A library enters its
// classes in the class table when it is loaded; it stays loaded for the life
// of the process.
namespace component_loader {

// The folder of the running program (where the build puts the libraries).
std::string ProgramFolder();

// A library named by file name is in the program's folder; a path is taken as it is.
std::string LibraryPath(const std::string& library);

// Loads a library by file name from the program's folder, or by full path.
// On failure returns false and leaves error information.
bool Load(const std::string& library);

}  // namespace component_loader
