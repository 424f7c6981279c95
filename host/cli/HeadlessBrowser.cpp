/*
 * Assembles the browser that page-loading commands drive and reports which registered parts the
 * registry lacks. The member initializer list calls UseRegistry first, so the registry is open and
 * the user-agent tokens are applied before any later member is built. The loop, networking,
 * dialogs and browser then follow in declaration order; the browser gets the loop, the dialogs and
 * the networking's loader.
 */
#include "host/cli/HeadlessBrowser.h"

#include "engine/expr/IVQXPathEvaluator.h"
#include "host/net/RegisteredUserAgent.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

namespace {

// Where the registry names the parts of the product a page needs: the page
// filter's browser helper object, and the engine's expression evaluator.
constexpr std::string_view kPageFilterKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\"
    "{131B9EE4-11DB-4DFA-8883-18ADAB308029}";

bool HasKey(RegistryRoot root, std::string_view path)
{
    // A key that cannot be opened counts as absent. The error it left is taken and dropped, so a
    // later report does not pick it up.
    RegistryKey key;
    if (SUCCEEDED(Registry::Process().root(root).open(path, &key))) return true;
    error_info::Take();
    return false;
}

}  // namespace

HeadlessBrowser::HeadlessBrowser(const std::string& command, const std::string& registryFile, Report report,
                                 EventLoop::Clock clock)
    : command_(command),
      report_(report),
      registryUsed_(UseRegistry(command, registryFile, report)),
      loop_(clock),
      network_(loop_),
      dialogs_(report),
      browser_(loop_, dialogs_, report, &network_.loader())
{
    // report was already passed to report_, dialogs_ and browser_. The loader's error output gets
    // the last use of it, by move.
    network_.loader().setErrorOutput(std::move(report));
}

bool HeadlessBrowser::UseRegistry(const std::string& command, const std::string& registryFile,
                                  const Report& report)
{
    // An empty registryFile keeps the process's current registry. A file that cannot be reopened
    // is reported but does not stop construction, and the user-agent tokens are applied from
    // whichever registry is in use.
    bool used = registryFile.empty() || SUCCEEDED(Registry::Process().reopen(registryFile));
    if (!used) report(command + ": registry " + registryFile + ": " + error_info::Take());
    registered_user_agent::Apply();
    return used;
}

void HeadlessBrowser::reportMissingComponents(bool engine) const
{
    // The registry's file path is named in each report, so the user sees which registry was
    // searched.
    const std::string registry = Registry::Process().filePath();
    if (!HasKey(RegistryRoot::LocalMachine, kPageFilterKey))
        report_(command_ + ": the page filter (libformhook.so) is not registered in " + registry +
                "; pages pass through unchanged (vqforms register)");
    if (engine && !HasKey(RegistryRoot::ClassesRoot, kVQXPathEvaluatorProgId))
        report_(command_ + ": the engine (libformcore.so) is not registered in " + registry +
                "; forms do nothing (vqforms register)");
}
