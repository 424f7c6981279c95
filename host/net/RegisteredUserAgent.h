#pragma once
#include <string>
#include <vector>

// The tokens installed components add to the User-Agent: the value names of
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Internet
// Settings\User Agent\Post Platform, in order.
namespace registered_user_agent {

std::vector<std::string> Tokens();
// Adds the registered tokens that the current network settings' product
// token does not carry yet, so every download names them.
void Apply();

}  // namespace registered_user_agent
