#include "behaviors/DefaultBehaviorTable.h"

#include <map>

#include "html/AsciiCase.h"

namespace default_behavior_table {

namespace {

std::map<std::string, std::string>& Entries()
{
    static std::map<std::string, std::string> entries;
    return entries;
}

}  // namespace

void Register(std::string_view name, std::string clsidText)
{
    Entries()[AsciiCase::lower(name)] = std::move(clsidText);
}

void Unregister(std::string_view name)
{
    Entries().erase(AsciiCase::lower(name));
}

std::string Lookup(std::string_view name)
{
    auto found = Entries().find(AsciiCase::lower(name));
    return found == Entries().end() ? std::string() : found->second;
}

}  // namespace default_behavior_table
