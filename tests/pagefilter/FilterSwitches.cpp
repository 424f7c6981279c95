/*
 * Writes page-filter switches as DWORD values under the settings key in the local-machine root of
 * the process registry. The constructor writes each switch it is given, and set can change one
 * later.
 */
#include "tests/pagefilter/FilterSwitches.h"

#include "pagefilter/settings/FilterSettings.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

FilterSwitches::FilterSwitches(std::optional<unsigned> rewriteHTML, std::optional<unsigned> rewriteCSS)
{
    if (rewriteHTML) set(filter_settings::kRewriteHTML, *rewriteHTML);
    if (rewriteCSS) set(filter_settings::kRewriteCSS, *rewriteCSS);
}

void FilterSwitches::set(std::string_view name, unsigned value) const
{
    RegistryKey key;
    Registry::Process().root(RegistryRoot::LocalMachine).create(filter_settings::kSettingsKey, &key);
    key.setValue(name, RegistryValue::Dword(value));
}
