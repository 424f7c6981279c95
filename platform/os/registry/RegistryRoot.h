#pragma once
#include <optional>
#include <string_view>

// The three trees of the registry.
enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot };

inline constexpr RegistryRoot kRegistryRoots[] = {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser,
                                                  RegistryRoot::ClassesRoot};

// "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT".
std::string_view RegistryRootName(RegistryRoot root);

// A root by its full name or its short one ("HKLM", "HKCU", "HKCR"), in any case.
std::optional<RegistryRoot> ParseRegistryRoot(std::string_view name);
