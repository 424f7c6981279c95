/*
 * Maps each of the three registry roots to its full name and its short name, and maps either name
 * back to the root without regard to case.
 */
#include "platform/os/registry/RegistryRoot.h"

#include "platform/com/DispatchTable.h"
#include "platform/text/AsciiCase.h"

namespace {

std::string_view ShortNameOf(RegistryRoot root)
{
    switch (root) {
        case RegistryRoot::LocalMachine:
            return "HKLM";
        case RegistryRoot::CurrentUser:
            return "HKCU";
        case RegistryRoot::ClassesRoot:
            return "HKCR";
    }
    // Reached only for a value that is none of the three enumerators.
    return {};
}

}  // namespace

std::string_view RegistryRootName(RegistryRoot root)
{
    switch (root) {
        case RegistryRoot::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case RegistryRoot::CurrentUser:
            return "HKEY_CURRENT_USER";
        case RegistryRoot::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
    }
    return {};
}

std::optional<RegistryRoot> ParseRegistryRoot(std::string_view name)
{
    // Tries the roots in the order of kRegistryRoots; "hkcr" and "HKEY_classes_root" both give
    // ClassesRoot.
    for (RegistryRoot root : kRegistryRoots) {
        if (AsciiCase::equalIgnoringCase(name, RegistryRootName(root)) ||
            AsciiCase::equalIgnoringCase(name, ShortNameOf(root)))
            return root;
    }
    return std::nullopt;
}
