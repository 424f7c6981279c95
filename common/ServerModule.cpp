/*
 * Keeps the library's two counts, live objects and client locks, as process-wide atomics that any
 * thread may change. CanUnloadNow reads both, and Path finds the library by the address of its own
 * code.
 */
#include "common/ServerModule.h"

#include <atomic>

#include "platform/os/ModuleResources.h"

namespace {

std::atomic<long> liveObjects{0};
std::atomic<long> locks{0};

}  // namespace

void ServerModule::Lock()
{
    ++locks;
}

void ServerModule::Unlock()
{
    --locks;
}

HRESULT ServerModule::CanUnloadNow()
{
    return liveObjects == 0 && locks == 0 ? S_OK : S_FALSE;
}

std::string ServerModule::Path()
{
    return module_resources::ModulePathOf(reinterpret_cast<const void*>(&Path));
}

void ServerModule::ObjectCreated()
{
    ++liveObjects;
}

void ServerModule::ObjectDestroyed()
{
    --liveObjects;
}
