#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

// The scripts known to pass, one name a line (relative to the scripts'
// folder, as the result table names them), sorted; blank lines and lines
// starting with "#" are ignored. A run against it fails only when one of
// these fails.
class Baseline {
public:
    // nullopt with `error` when the file cannot be read.
    static std::optional<std::set<std::string>> Read(const std::string& file, std::string& error);
    // Replaces the file (through a temporary file beside it, so a failed
    // write leaves the old one whole); false with `error` when it cannot.
    static bool Write(const std::string& file, const std::vector<std::string>& passing, std::string& error);
};
