#pragma once
#include <string>

#include "platform/com/HResult.h"

// The state of the component library this code is compiled into: how many of
// its objects are alive and how many locks its clients hold (LockServer).
// While either is not zero the library must stay loaded.
class ServerModule {
public:
    // Counts as an object of the library for as long as it lives.
    class LiveObject {
    public:
        LiveObject() { ObjectCreated(); }
        LiveObject(const LiveObject&) = delete;
        LiveObject& operator=(const LiveObject&) = delete;
        ~LiveObject() { ObjectDestroyed(); }
    };

    static void Lock();
    static void Unlock();
    // S_OK when no object of the library is alive and no lock is held, else S_FALSE.
    static HRESULT CanUnloadNow();
    // The full path of the library.
    static std::string Path();

private:
    static void ObjectCreated();
    static void ObjectDestroyed();
};
