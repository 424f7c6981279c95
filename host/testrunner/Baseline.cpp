/*
 * Reads and writes the list of passing script names. Read gathers the trimmed, non-comment lines
 * into a sorted set. Write sorts the given names, writes them under a header comment to a file
 * beside the target, and renames that file over the target.
 */
#include "host/testrunner/Baseline.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/text/CharacterClasses.h"

std::optional<std::set<std::string>> Baseline::Read(const std::string& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // Each line is trimmed of XML white space before the blank and '#' tests, so an indented
        // '#' line is still a comment. Repeated names collapse into one entry of the set.
        const std::string_view name = character_class::Trim(line, character_class::IsXmlWhitespace);
        if (name.empty() || name.front() == '#') continue;
        names.emplace(name);
    }
    // At end of file, getline sets only eofbit and failbit, so the call fails here only on a real
    // read error (badbit).
    if (in.bad()) {
        error = "cannot read " + file;
        return std::nullopt;
    }
    return names;
}

bool Baseline::Write(const std::string& file, const std::vector<std::string>& passing, std::string& error)
{
    // The set sorts the names and drops duplicates, so reading the file back gives exactly this
    // set.
    const std::set<std::string> sorted(passing.begin(), passing.end());
    const std::string temporary = file + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "# Test scripts that pass (vqforms test --write-baseline); one a line.\n";
        for (const std::string& name : sorted) out << name << "\n";
        // Flushing before the check makes a failed write show in the stream state here, rather
        // than go unseen when the stream closes.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary + ": " + std::strerror(errno);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code renameError;
    // The rename replaces any existing file. When it fails, the temporary file is left beside the
    // target.
    std::filesystem::rename(temporary, file, renameError);
    if (renameError) {
        error = "cannot replace " + file + ": " + renameError.message();
        return false;
    }
    return true;
}
