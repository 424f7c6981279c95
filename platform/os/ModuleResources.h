#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The resources compiled into the libraries: each library enters its table
// when it is loaded, under its full file path and its plain module name.
namespace module_resources {

struct Resource {
    const char* type;  // "XML", "CSS", "HTML", "IMG", ...
    int id;
    const unsigned char* bytes;
    std::size_t size;
};

// `anchor` is any address inside the library; it finds the library's path.
void RegisterModule(std::string_view plainName, const Resource* table, std::size_t count, const void* anchor);
void UnregisterModule(const void* anchor);

// A resource of a loaded module named by full path or plain name; the type is
// compared without regard to case.
std::optional<std::span<const unsigned char>> Find(std::string_view module, std::string_view type, int id);

// GetModuleFileName: the full path of the library that holds `address`.
std::string ModulePathOf(const void* address);

// The res: URL of a resource of the library at `modulePath`:
// "res://PATH[/TYPE]/%23ID", with the characters of the path that would end
// the path or the URL ("%", "?", "#") escaped; "" for an empty path.
std::string ResourceUrl(std::string_view modulePath, std::string_view type, int id);

}  // namespace module_resources
