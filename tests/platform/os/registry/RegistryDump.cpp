/*
 * Builds a text image of a whole registry, walking each root depth first. Each key gets a line
 * with its path, then a line per value, then the same for each subkey in enumeration order. The
 * tests compare these dumps instead of walking keys themselves.
 */
#include "tests/platform/os/registry/RegistryDump.h"

#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryTextFormat.h"

namespace {

std::string DataOf(const RegistryValue& value)
{
    // Values that are not text print as their dword, so REG_DWORD 3 prints as "3".
    return value.isText() ? value.text() : std::to_string(value.dword());
}

void DumpKey(const RegistryKey& key, std::string& dump)
{
    dump += key.path() + "\n";
    std::vector<RegistryNamedValue> values;
    key.enumerateValues(&values);
    for (const RegistryNamedValue& value : values) {
        // The unnamed default value is shown as "@".
        dump += key.path() + " " + (value.name.empty() ? "@" : value.name) + " = " +
                std::string(RegistryTextFormat::TypeName(value.value.type())) + " " + DataOf(value.value) +
                "\n";
    }
    std::vector<std::string> names;
    key.enumerateSubkeys(&names);
    for (const std::string& name : names) {
        RegistryKey subkey;
        key.open(name, &subkey);
        DumpKey(subkey, dump);
    }
}

}  // namespace

std::string RegistryDump(Registry& registry)
{
    std::string dump;
    for (RegistryRoot root : kRegistryRoots) DumpKey(registry.root(root), dump);
    return dump;
}
