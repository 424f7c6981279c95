#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class RegistryKey;

// The renderer choices of one model: for each tag text (a control name, or a
// control name, "@" and an appearance) and datatype text (empty for any
// datatype, else the type's local name, "@" and its namespace URI) the render
// string that names the renderer, with a rendering id that changes whenever
// the entry is replaced. It also collects the script libraries and style
// sheets that custom-control configurations bring into the page.
class RenderingRegistry {
public:
    static constexpr std::uint32_t kNoKey = 0xFFFFFFFFu;

    // The registry key of the renders table, under HKEY_LOCAL_MACHINE.
    static constexpr const char* kRendersTableKey = "SOFTWARE\\Tarvik\\DAzere Vuvezi\\Renders";

    struct Rendering {
        std::uint32_t id;
        std::string render;
    };

    // Inserts (tag text, datatype text, render string); with keep set an existing entry stays.
    void Insert(const std::string& tag, const std::string& datatype, const std::string& render, bool keep);
    // Fills the registry from the Renders table of the system registry (default appearance copied
    // to full/minimal/compact with keep).
    void ReadRendersTable();
    // kNoKey when unknown.
    std::uint32_t KeyOf(const std::string& tag) const;
    // Exact datatype text only; nullptr when missing.
    const Rendering* Find(std::uint32_t key, const std::string& datatype) const;
    // Order of first mention, no duplicates.
    void AddScriptLibrary(const std::string& uri);
    // Set ordered by string comparison.
    void AddStylesheet(const std::string& uri);
    const std::vector<std::string>& scriptLibraries() const { return scriptLibraries_; }
    const std::set<std::string>& stylesheets() const { return stylesheets_; }

private:
    void ReadControl(const RegistryKey& control, const std::string& controlName);

    std::map<std::string, std::uint32_t> tagKeys_;
    // One datatype map per key number, indexed by it.
    std::vector<std::map<std::string, Rendering>> renderings_;
    std::uint32_t nextRenderingId_ = 0;
    std::vector<std::string> scriptLibraries_;
    std::set<std::string> stylesheets_;
};
