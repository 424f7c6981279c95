/*
 * Keeps a mutex-guarded list of the resource tables that libraries register. Each entry holds its
 * plain name, the resolved path of the library containing its anchor address, and its table. Find
 * walks the entries in registration order and returns the bytes of the first resource whose
 * module, type and id match. UnregisterModule drops every entry with the given anchor.
 */
#include "platform/os/ModuleResources.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "platform/com/DispatchTable.h"
#include "platform/text/AsciiCase.h"

namespace module_resources {

namespace {

struct Module {
    std::string plainName;
    std::string path;
    const Resource* table;
    std::size_t count;
    // UnregisterModule matches entries by this address alone.
    const void* anchor;
};

struct Modules {
    std::mutex lock;
    std::vector<Module> loaded;
};

Modules& TheModules()
{
    static Modules modules;
    return modules;
}

bool NamesModule(const Module& module, std::string_view name)
{
    // A full path must match exactly, while a plain name is compared without regard to ASCII case.
    return name == module.path || AsciiCase::equalIgnoringCase(name, module.plainName);
}

}  // namespace

std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object, which gives an empty path.
    if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
    char resolved[4096];
    // realpath resolves symbolic links and relative parts; if it fails, the name as the loader
    // reported it is kept.
    if (realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

std::string ResourceUrl(std::string_view modulePath, std::string_view type, int id)
{
    if (modulePath.empty()) return {};
    std::string url = "res://";
    for (char c : modulePath) {
        if (c == '%')
            url += "%25";
        else if (c == '?')
            url += "%3F";
        else if (c == '#')
            url += "%23";
        else
            url += c;
    }
    if (!type.empty()) url += "/" + std::string(type);
    return url + "/%23" + std::to_string(id);
}

void RegisterModule(std::string_view plainName, const Resource* table, std::size_t count, const void* anchor)
{
    Modules& modules = TheModules();
    std::lock_guard guard(modules.lock);
    modules.loaded.push_back(Module{std::string(plainName), ModulePathOf(anchor), table, count, anchor});
}

void UnregisterModule(const void* anchor)
{
    Modules& modules = TheModules();
    std::lock_guard guard(modules.lock);
    // Every entry registered with this anchor is removed, including duplicates.
    std::erase_if(modules.loaded, [anchor](const Module& module) { return module.anchor == anchor; });
}

std::optional<std::span<const unsigned char>> Find(std::string_view module, std::string_view type, int id)
{
    Modules& modules = TheModules();
    std::lock_guard guard(modules.lock);
    for (const Module& candidate : modules.loaded) {
        if (!NamesModule(candidate, module)) continue;
        for (std::size_t i = 0; i < candidate.count; ++i) {
            const Resource& resource = candidate.table[i];
            if (resource.id == id && AsciiCase::equalIgnoringCase(resource.type, type))
                return std::span<const unsigned char>(resource.bytes, resource.size);
        }
    }
    return std::nullopt;
}

}  // namespace module_resources
