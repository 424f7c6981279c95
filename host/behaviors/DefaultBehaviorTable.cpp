/*
 * Maps behaviour names to factory class text. Lookup first checks a process-wide map keyed by
 * lower-cased name and filled by Register, then falls back to reading one registry value per name.
 */
#include "host/behaviors/DefaultBehaviorTable.h"

#include <map>

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"
#include "platform/text/AsciiCase.h"

namespace default_behavior_table {

namespace {

constexpr std::string_view kRegisteredBehaviorsKey =
    "Software\\Microsoft\\Internet Explorer\\Default Behaviors";

std::map<std::string, std::string>& Entries()
{
    static std::map<std::string, std::string> entries;
    return entries;
}

// A key that won't open or a value that can't be read gives an empty string, with its error info
// taken; so does a value that isn't text.
std::string RegisteredEntry(std::string_view name)
{
    RegistryKey behaviors;
    RegistryValue entry = RegistryValue::String("");
    if (FAILED(
            Registry::Process().root(RegistryRoot::LocalMachine).open(kRegisteredBehaviorsKey, &behaviors)) ||
        FAILED(behaviors.queryValue(name, &entry))) {
        error_info::Take();
        return {};
    }
    return entry.isText() ? entry.expandedText() : std::string();
}

}  // namespace

void Register(std::string_view name, std::string clsidText)
{
    Entries()[AsciiCase::lower(name)] = std::move(clsidText);
}

void Unregister(std::string_view name)
{
    Entries().erase(AsciiCase::lower(name));
}

std::string Lookup(std::string_view name)
{
    auto found = Entries().find(AsciiCase::lower(name));
    if (found != Entries().end()) return found->second;
    // The registry is queried with the name as given, not lower-cased.
    return RegisteredEntry(name);
}

}  // namespace default_behavior_table
