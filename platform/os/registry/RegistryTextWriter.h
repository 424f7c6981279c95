#pragma once
#include <string>

#include "platform/os/registry/RegistryTree.h"

// Writes the registry as text: one "[ROOT\key\subkey]" line for each key, in
// the order the keys were created, followed by its values, one a line:
//
//   [HKEY_CLASSES_ROOT\CLSID\{…}\InprocServer32]
//   @ = REG_SZ "/usr/lib/vqforms/libformcore.so"
//   "ThreadingModel" = REG_SZ "Apartment"
//   "Flags" = REG_DWORD 3
//
// "@" names the default value. A root is written only when it has values.
class RegistryTextWriter {
public:
    static std::string Write(const RegistryTree& tree);

private:
    static void WriteKey(const RegistryNode& key, const std::string& path, std::string& text);
    static void WriteSection(const std::string& path, const RegistryNode& key, std::string& text);
    static void WriteValue(const RegistryNamedValue& value, std::string& text);
};
