#pragma once
#include <string>
#include <string_view>

// The behaviours a page can import by name ("#default#vqforms"): each name
// gives the class of its behaviour factory as "CLSID:" and the class id
// without braces. Names are compared without regard to case.
namespace default_behavior_table {

void Register(std::string_view name, std::string clsidText);
void Unregister(std::string_view name);
// "" when the name is not known.
std::string Lookup(std::string_view name);

}  // namespace default_behavior_table
