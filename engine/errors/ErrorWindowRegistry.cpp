/*
 * Keeps the registry in one Entries object that is created on first use and never deleted, so it
 * stays usable even from late or static-destruction calls. NewKey numbers the keys, Register
 * stores a model element under a key, Claim takes an entry out once, and RemoveElement drops every
 * entry of an element. Each of them holds the single mutex only around the map.
 */
#include "engine/errors/ErrorWindowRegistry.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/com/IUnknown.h"

namespace error_window_registry {

namespace {

struct Entries {
    std::mutex lock;
    std::map<std::string, ComPtr<IHTMLElement>> byKey;
    std::uint64_t lastNumber = 0;
};

Entries& TheEntries()
{
    static Entries* entries = new Entries;  // lives as long as the process
    return *entries;
}

}  // namespace

void Register(const std::string& key, IHTMLElement* modelElement)
{
    Entries& entries = TheEntries();
    // The new reference is made before the lock, and the replaced one is swapped into this local,
    // so its release happens after the guard's scope has ended.
    ComPtr<IHTMLElement> replaced(modelElement);
    {
        std::lock_guard guard(entries.lock);
        std::swap(entries.byKey[key], replaced);
    }
}

ComPtr<IHTMLElement> Claim(const std::string& key)
{
    Entries& entries = TheEntries();
    ComPtr<IHTMLElement> element;
    {
        std::lock_guard guard(entries.lock);
        auto found = entries.byKey.find(key);
        if (found == entries.byKey.end()) return element;
        element = std::move(found->second);
        entries.byKey.erase(found);
    }
    return element;
}

void RemoveElement(IHTMLElement* modelElement)
{
    if (!modelElement) return;
    Entries& entries = TheEntries();
    std::map<std::string, ComPtr<IHTMLElement>> removed;
    {
        std::lock_guard guard(entries.lock);
        for (auto entry = entries.byKey.begin(); entry != entries.byKey.end();) {
            if (SameIdentity(entry->second.get(), modelElement)) {
                // extract moves the node into removed without releasing its reference, and entry++
                // advances before the node leaves the map.
                removed.insert(entries.byKey.extract(entry++));
            } else {
                ++entry;
            }
        }
    }
    // The references go here, outside the lock: releasing an element may
    // run code that uses the registry again.
}

std::string NewKey(const std::string& documentUniqueId)
{
    Entries& entries = TheEntries();
    std::lock_guard guard(entries.lock);
    // Example: unique id "doc" with lastNumber 4 gives "doc_5". The counter is shared by every
    // document of the process.
    return documentUniqueId + "_" + std::to_string(++entries.lastNumber);
}

}  // namespace error_window_registry
