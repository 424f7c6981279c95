/*
 * Reads the value names of a fixed key under the local machine root and appends to the process's
 * network settings the ones its product token lacks.
 */
#include "host/net/RegisteredUserAgent.h"

#include "platform/com/ErrorInfo.h"
#include "platform/net/NetworkSettings.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

namespace registered_user_agent {

namespace {

constexpr std::string_view kPostPlatformKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\User Agent\\Post Platform";

}  // namespace

std::vector<std::string> Tokens()
{
    RegistryKey key;
    std::vector<RegistryNamedValue> values;
    if (FAILED(Registry::Process().root(RegistryRoot::LocalMachine).open(kPostPlatformKey, &key)) ||
        FAILED(key.enumerateValues(&values))) {
        // A key that cannot be opened or listed gives no tokens; its error information is taken so
        // none is left behind.
        error_info::Take();
        return {};
    }
    std::vector<std::string> tokens;
    for (const RegistryNamedValue& value : values)
        if (!value.name.empty()) tokens.push_back(value.name);
    return tokens;
}

void Apply()
{
    NetworkSettings settings = NetworkSettings::Current();
    for (const std::string& token : Tokens())
        if (settings.productToken.find(token) == std::string::npos) settings.productToken += "; " + token;
    NetworkSettings::SetCurrent(std::move(settings));
}

}  // namespace registered_user_agent
