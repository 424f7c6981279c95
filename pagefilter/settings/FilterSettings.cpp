#include "pagefilter/settings/FilterSettings.h"

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

namespace filter_settings {

bool IsOn(std::string_view valueName)
{
    RegistryKey key;
    RegistryValue value = RegistryValue::Dword(0);
    bool on = SUCCEEDED(Registry::Process().root(RegistryRoot::LocalMachine).open(kSettingsKey, &key)) &&
              SUCCEEDED(key.queryValue(valueName, &value)) && value.type() == REG_DWORD && value.dword() != 0;
    // A missing switch is an answer, not an error for whoever called.
    error_info::Clear();
    return on;
}

}  // namespace filter_settings
