/*
 * Builds a lookup of renderings from a registry table under the local machine root, nested as
 * control, appearance and datatype, with the render string as each datatype key's unnamed value. A
 * control's default appearance is stored under the bare control name and also seeds the full,
 * minimal and compact appearances; other appearances are stored as control@appearance. Tags map to
 * a dense key, and each key maps to renderings by datatype, so KeyOf followed by Find resolves a
 * tag and datatype. Script library and stylesheet URIs are kept alongside.
 */
#include "engine/model/RenderingRegistry.h"

#include <algorithm>

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

namespace {

// The appearance whose entries stand for every appearance without one of its own.
constexpr const char* kDefaultAppearance = "default";
// The datatype key that stands for any datatype.
constexpr const char* kAnyDatatype = "default";
constexpr const char* kOtherAppearances[] = {"full", "minimal", "compact"};

std::vector<std::string> SubkeysOf(const RegistryKey& key)
{
    std::vector<std::string> names;
    // A failed enumeration gives no subkeys rather than a partial list.
    if (FAILED(key.enumerateSubkeys(&names))) names.clear();
    return names;
}

}  // namespace

void RenderingRegistry::Insert(const std::string& tag, const std::string& datatype, const std::string& render,
                               bool keep)
{
    // A new tag's key is the next index, and the empty map appended below makes that index valid.
    auto [place, added] = tagKeys_.try_emplace(tag, static_cast<std::uint32_t>(renderings_.size()));
    if (added) renderings_.emplace_back();
    std::map<std::string, Rendering>& byDatatype = renderings_[place->second];
    auto existing = byDatatype.find(datatype);
    if (existing != byDatatype.end()) {
        if (keep) return;
        // A replacement takes a fresh id, so each id belongs to one stored render string.
        existing->second = Rendering{nextRenderingId_++, render};
        return;
    }
    byDatatype.emplace(datatype, Rendering{nextRenderingId_++, render});
}

void RenderingRegistry::ReadRendersTable()
{
    RegistryKey table;
    if (FAILED(Registry::Process().root(RegistryRoot::LocalMachine).open(kRendersTableKey, &table))) {
        // A missing table leaves the registry empty.
        error_info::Take();
        return;
    }
    for (const std::string& controlName : SubkeysOf(table)) {
        RegistryKey control;
        if (SUCCEEDED(table.open(controlName, &control))) ReadControl(control, controlName);
    }
    error_info::Take();
}

void RenderingRegistry::ReadControl(const RegistryKey& control, const std::string& controlName)
{
    for (const std::string& appearanceName : SubkeysOf(control)) {
        RegistryKey appearance;
        if (FAILED(control.open(appearanceName, &appearance))) continue;
        const bool isDefault = appearanceName == kDefaultAppearance;
        const std::string tag = isDefault ? controlName : controlName + "@" + appearanceName;
        for (const std::string& datatypeKey : SubkeysOf(appearance)) {
            RegistryKey datatype;
            // Starts as a DWORD so that a value which is never read is not text; keys without a
            // text default value are skipped.
            RegistryValue render = RegistryValue::Dword(0);
            if (FAILED(appearance.open(datatypeKey, &datatype)) || FAILED(datatype.queryValue("", &render)) ||
                !render.isText())
                continue;
            // The "default" datatype key is stored under the empty string.
            const std::string datatypeText = datatypeKey == kAnyDatatype ? std::string() : datatypeKey;
            Insert(tag, datatypeText, render.text(), false);
            if (!isDefault) continue;
            // An explicit entry of an appearance wins over the default one, whichever is read first.
            for (const char* other : kOtherAppearances)
                Insert(controlName + "@" + other, datatypeText, render.text(), true);
        }
    }
}

std::uint32_t RenderingRegistry::KeyOf(const std::string& tag) const
{
    auto found = tagKeys_.find(tag);
    return found == tagKeys_.end() ? kNoKey : found->second;
}

const RenderingRegistry::Rendering* RenderingRegistry::Find(std::uint32_t key,
                                                            const std::string& datatype) const
{
    // Keys outside the table give null, and the datatype must match exactly.
    if (key >= renderings_.size()) return nullptr;
    const std::map<std::string, Rendering>& byDatatype = renderings_[key];
    auto found = byDatatype.find(datatype);
    return found == byDatatype.end() ? nullptr : &found->second;
}

void RenderingRegistry::AddScriptLibrary(const std::string& uri)
{
    // Keeps first-added order without duplicates.
    if (std::find(scriptLibraries_.begin(), scriptLibraries_.end(), uri) == scriptLibraries_.end())
        scriptLibraries_.push_back(uri);
}

void RenderingRegistry::AddStylesheet(const std::string& uri)
{
    stylesheets_.insert(uri);
}
