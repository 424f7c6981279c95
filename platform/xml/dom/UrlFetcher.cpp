/*
 * Reads the bytes behind a URL, choosing a source by scheme. "res:" goes to module resources,
 * "http:" and "https:" go to one process-wide network handler, and anything else must reduce to a
 * local path through LocalPathOf before FetchFile reads it. The handler is the only shared state:
 * SetNetworkHandler replaces it under a mutex, and Fetch copies it under that mutex and then calls
 * the copy unlocked. A handler can therefore be swapped or removed while a download is running.
 * Every failure goes out through error_info::Fail with a message naming the URL or path.
 */
#include "platform/xml/dom/UrlFetcher.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <mutex>

#include "platform/com/ErrorInfo.h"
#include "platform/net/NetworkSettings.h"
#include "platform/os/ModuleResources.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace {

// Not found, as the URL monikers report it.
constexpr HRESULT kObjectNotFound = static_cast<HRESULT>(0x800C0006u);

// Pairs the installed handler with the mutex that guards every read and write of it.
struct NetworkSlot {
    std::mutex lock;
    UrlFetcher::NetworkHandler handler;
};

NetworkSlot& TheNetworkSlot()
{
    // A function-local static, built on first use, so it exists before any caller can reach it.
    static NetworkSlot slot;
    return slot;
}

bool HasScheme(std::string_view url, std::string_view scheme)
{
    // The colon must come right after the scheme, with the scheme compared ignoring case.
    // "HTTPS:x" matches "https", but "https:x" does not match "http" because its fifth character
    // is 's'.
    return url.size() > scheme.size() && url[scheme.size()] == ':' &&
           AsciiCase::startsWithIgnoringCase(url, scheme);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlFetcher::PercentDecode(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded, so "a%2Fb" gives "a/b". A "%zz" or a
        // '%' too near the end is kept literally.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string UrlFetcher::LocalPathOf(std::string_view url)
{
    // An absolute path is returned as it stands, with no percent decoding.
    if (!url.empty() && url.front() == '/') return std::string(url);
    if (!HasScheme(url, "file")) return {};
    std::string_view rest = url.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::size_t slash = rest.find('/');
        std::string_view host = rest.substr(0, slash);
        if (slash == std::string_view::npos || !(host.empty() || host == "localhost")) return {};
        rest.remove_prefix(slash);
    }
    // Refuses relative forms such as "file:a.xml", which have no base to resolve against.
    if (rest.empty() || rest.front() != '/') return {};
    // Decoding comes after the host check, so an encoded slash can only ever land inside the path.
    return PercentDecode(rest);
}

HRESULT UrlFetcher::Fetch(std::string_view url, std::string& bytes)
{
    if (HasScheme(url, "res")) return FetchResource(url, bytes);
    if (HasScheme(url, "http") || HasScheme(url, "https")) {
        // The copy lets the handler run without holding the lock.
        NetworkHandler handler;
        {
            NetworkSlot& slot = TheNetworkSlot();
            std::lock_guard guard(slot.lock);
            handler = slot.handler;
        }
        if (!handler)
            return error_info::Fail(E_FAIL,
                                    "Cannot load '" + std::string(url) + "': no network access is available");
        return handler(url, bytes);
    }
    // Every other URL, relative ones included, ends up here and fails unless it is a file URL or
    // an absolute path.
    std::string path = LocalPathOf(url);
    if (path.empty())
        return error_info::Fail(
            E_INVALIDARG, "Cannot load '" + std::string(url) + "': not an absolute file, res: or http: URL");
    return FetchFile(path, bytes);
}

void UrlFetcher::SetNetworkHandler(NetworkHandler handler)
{
    NetworkSlot& slot = TheNetworkSlot();
    std::lock_guard guard(slot.lock);
    slot.handler = std::move(handler);
}

// Only regular files are read (a directory, a device or a pipe is refused
// before it is opened), and no more of one than a download may bring.
HRESULT UrlFetcher::FetchFile(const std::string& path, std::string& bytes)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return error_info::Fail(kObjectNotFound, "Cannot open file '" + path + "'");
    if (!S_ISREG(status.st_mode))
        return error_info::Fail(E_ACCESSDENIED, "Cannot read '" + path + "': not a regular file");
    // A limit of 0 means no limit.
    const std::size_t limit = NetworkSettings::Current().maxResponseBytes;
    const auto tooLarge = [&] {
        return error_info::Fail(E_OUTOFMEMORY, "Cannot read file '" + path + "': it is larger than " +
                                                   std::to_string(limit) + " bytes");
    };
    // Checked before opening, using the size stat reports.
    if (limit > 0 && static_cast<std::uintmax_t>(status.st_size) > limit) return tooLarge();
    std::ifstream file(path, std::ios::binary);
    if (!file) return error_info::Fail(kObjectNotFound, "Cannot open file '" + path + "'");
    std::string content;
    char buffer[1 << 16];
    // Keeps going after a short final read, because gcount is still above zero even though read
    // failed at end of file.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        content.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Checked again while reading, since the file can be longer than stat reported.
        if (limit > 0 && content.size() > limit) return tooLarge();
    }
    // Only bad() counts as a read error; reaching end of file is the normal exit.
    if (file.bad()) return error_info::Fail(E_FAIL, "Cannot read file '" + path + "'");
    bytes = std::move(content);
    return S_OK;
}

// res://MODULE[/TYPE]/%23ID[?query]. The module may be a full path with
// slashes of its own, so the URL is taken apart from the end.
HRESULT UrlFetcher::FetchResource(std::string_view url, std::string& bytes)
{
    auto notFound = [&] {
        return error_info::Fail(kObjectNotFound, "Resource not found: " + std::string(url));
    };
    // Drops the "res:" prefix.
    std::string_view rest = url.substr(4);
    if (rest.starts_with("//")) rest.remove_prefix(2);
    // Any query is discarded before the URL is split.
    rest = rest.substr(0, rest.find('?'));
    std::size_t idSlash = rest.rfind('/');
    if (idSlash == std::string_view::npos) return notFound();
    std::string idText = PercentDecode(rest.substr(idSlash + 1));
    // The '#' is removed after decoding, so both "%23" and a literal "#" work.
    if (idText.starts_with('#')) idText.erase(0, 1);
    auto id = number_text::ParseDecimal(idText);
    // The ID must be a number that survives conversion to int, so "1.5" is refused.
    if (idText.empty() || !id || *id != static_cast<int>(*id)) return notFound();
    std::string modulePart = PercentDecode(rest.substr(0, idSlash));

    std::size_t typeSlash = modulePart.rfind('/');
    if (typeSlash != std::string::npos) {
        std::string module = modulePart.substr(0, typeSlash);
        std::string type = modulePart.substr(typeSlash + 1);
        if (auto found = module_resources::Find(module, type, static_cast<int>(*id))) {
            bytes.assign(reinterpret_cast<const char*>(found->data()), found->size());
            return S_OK;
        }
    }
    // Falls back to the whole module part with type "HTML". This covers URLs without a type and
    // module paths whose last segment was taken for one.
    if (auto found = module_resources::Find(modulePart, "HTML", static_cast<int>(*id))) {
        bytes.assign(reinterpret_cast<const char*>(found->data()), found->size());
        return S_OK;
    }
    return notFound();
}
