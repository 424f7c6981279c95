#pragma once
#include <string>

class Registry;

// Every key and value of a registry, one a line, read through RegistryKey
// in the order of enumeration: "HKEY_CURRENT_USER\a" for a key,
// "HKEY_CURRENT_USER\a @ = REG_SZ text" for a value.
std::string RegistryDump(Registry& registry);
