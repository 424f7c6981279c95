#pragma once
#include "platform/com/ComPtr.h"

class CEventSystem;
struct IHTMLWindow2;

// The process's one map from browser window (identity) to its event system,
// under one lock: the get-or-create of a window's system and its removal at
// teardown.
class EventSystemRegistry {
public:
    static HRESULT FindOrCreate(IHTMLWindow2* window, ComPtr<CEventSystem>& system);
    // Takes the window's entry out when it is this system's. The caller
    // releases what it returns after the lock is let go, since releasing a
    // system may release page objects that call back into the engine.
    static ComPtr<CEventSystem> Remove(IUnknown* windowIdentity, CEventSystem* system);
};
