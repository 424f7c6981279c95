#pragma once
#include "platform/com/HResult.h"

class RegistryScript;

// Enters the library's classes in the process's registry, or takes them out,
// by the library's registry script: its resource REGISTRY 101, in which
// %MODULE% stands for the library's full path.
class ServerRegistration {
public:
    static constexpr int kScriptResourceId = 101;

    static HRESULT Register();
    static HRESULT Unregister();

private:
    static HRESULT LoadScript(RegistryScript* script);
};
