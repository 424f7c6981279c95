#pragma once
#include <cstdint>

#include "platform/com/ComPtr.h"
#include "platform/net/IInternetSession.h"

// The slot that holds the process's download session. The host installs
// its session when its networking starts; components reach it through
// CoInternetGetSession.
namespace internet_session {

// Installs (or, with null, removes) the session of this process.
void Install(ComPtr<IInternetSession> session);

}  // namespace internet_session

// The session of this process: INET_E_NO_SESSION, with error information,
// while the host has installed none. `mode` and `reserved` must be 0.
HRESULT CoInternetGetSession(std::uint32_t mode, IInternetSession** session, std::uint32_t reserved);
