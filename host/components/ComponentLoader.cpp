/*
 * Turns a library name into a path beside the running program and loads it for good: Load never
 * keeps or closes the handle it opens.
 */
#include "host/components/ComponentLoader.h"

#include <dlfcn.h>

#include "platform/com/ErrorInfo.h"
#include "platform/os/ProcessImage.h"

namespace component_loader {

std::string ProgramFolder()
{
    std::optional<std::string> program = process_image::ExecutablePath();
    if (!program) return ".";
    return program->substr(0, program->find_last_of('/'));
}

std::string LibraryPath(const std::string& library)
{
    // Any slash makes the name a path, so "lib.so" becomes "<program folder>/lib.so" while
    // "./lib.so" is used as given.
    return library.find('/') == std::string::npos ? ProgramFolder() + "/" + library : library;
}

bool Load(const std::string& library)
{
    std::string path = LibraryPath(library);
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return true;
    const char* reason = dlerror();
    error_info::Set("Cannot load " + path + ": " + (reason ? reason : "unknown error"));
    return false;
}

}  // namespace component_loader
