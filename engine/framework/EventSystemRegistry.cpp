/*
 * Maps each browser window, by COM identity, to its event system in one process-wide registry
 * guarded by a mutex. FindOrCreate returns the stored system or creates and stores one. Remove
 * takes an entry out only while it still holds the given system.
 */
#include "engine/framework/EventSystemRegistry.h"

#include <map>
#include <mutex>

#include "engine/framework/CEventSystem.h"
#include "platform/browser/IHTMLWindow2.h"

namespace {

struct Registry {
    std::mutex lock;
    // Keys are identity pointers, so different interface pointers to the same window find one
    // entry.
    std::map<IUnknown*, ComPtr<CEventSystem>> systems;  // by the window's identity
};

// Never destroyed: event systems left at exit hold page objects whose
// release must not run after the host has gone.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

HRESULT EventSystemRegistry::FindOrCreate(IHTMLWindow2* window, ComPtr<CEventSystem>& system)
{
    ComPtr<IUnknown> key = IdentityOf(window);
    if (!key) return E_POINTER;
    Registry& registry = TheRegistry();
    // The lock is held across CEventSystem::Create, so two threads asking for one window receive
    // the same system.
    std::lock_guard guard(registry.lock);
    if (auto found = registry.systems.find(key.get()); found != registry.systems.end()) {
        system = found->second;
        return S_OK;
    }
    ComPtr<CEventSystem> created;
    // When creation fails, nothing is stored and system is left as it was.
    if (HRESULT hr = CEventSystem::Create(window, created); FAILED(hr)) return hr;
    registry.systems.emplace(key.get(), created);
    system = std::move(created);
    return S_OK;
}

ComPtr<CEventSystem> EventSystemRegistry::Remove(IUnknown* windowIdentity, CEventSystem* system)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto found = registry.systems.find(windowIdentity);
    // An entry that now holds a different system is left in place, and null is returned.
    if (found == registry.systems.end() || found->second.get() != system) return nullptr;
    ComPtr<CEventSystem> removed = std::move(found->second);
    registry.systems.erase(found);
    return removed;
}
