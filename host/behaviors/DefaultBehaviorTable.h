#pragma once
#include <string>
#include <string_view>

// The behaviours a page can import by name ("#default#vqforms"): each name
// gives the class of its behaviour factory as "CLSID:" and the class id
// without braces. Names are compared without regard to case. The registry
// lists the installed ones (HKEY_LOCAL_MACHINE\Software\Microsoft\Internet
// Explorer\Default Behaviors, a value per name, as component libraries
// register them); names registered here take precedence.
namespace default_behavior_table {

void Register(std::string_view name, std::string clsidText);
void Unregister(std::string_view name);
// "" when the name is known neither here nor in the registry.
std::string Lookup(std::string_view name);

}  // namespace default_behavior_table
