#include "host/cli/HeadlessBrowser.h"

#include "net/RegisteredUserAgent.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/Registry.h"

HeadlessBrowser::HeadlessBrowser(const std::string& command, const std::string& registryFile, Report report)
    : registryUsed_(UseRegistry(command, registryFile, report)),
      network_(loop_),
      dialogs_(report),
      browser_(loop_, dialogs_, report, &network_.loader())
{
    network_.loader().setErrorOutput(std::move(report));
}

bool HeadlessBrowser::UseRegistry(const std::string& command, const std::string& registryFile,
                                  const Report& report)
{
    bool used = registryFile.empty() || SUCCEEDED(Registry::Process().reopen(registryFile));
    if (!used) report(command + ": registry " + registryFile + ": " + error_info::Take());
    registered_user_agent::Apply();
    return used;
}
