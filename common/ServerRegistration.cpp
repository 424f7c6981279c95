/*
 * Register and Unregister both load the library's registry script from its own resource, with
 * MODULE bound to the library's path, then apply it to the process registry or take it out. A
 * missing or unparsable script stops either one with a failing result and a message naming the
 * library.
 */
#include "common/ServerRegistration.h"

#include "common/ServerModule.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/ModuleResources.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryScript.h"

HRESULT ServerRegistration::Register()
{
    RegistryScript script;
    HRESULT hr = LoadScript(&script);
    return SUCCEEDED(hr) ? script.registerIn(Registry::Process()) : hr;
}

HRESULT ServerRegistration::Unregister()
{
    RegistryScript script;
    HRESULT hr = LoadScript(&script);
    return SUCCEEDED(hr) ? script.unregisterFrom(Registry::Process()) : hr;
}

HRESULT ServerRegistration::LoadScript(RegistryScript* script)
{
    const std::string path = ServerModule::Path();
    auto text = module_resources::Find(path, "REGISTRY", kScriptResourceId);
    if (!text)
        return error_info::Fail(E_FAIL, path + " has no registry script (resource REGISTRY " +
                                            std::to_string(kScriptResourceId) + ")");
    std::string_view scriptText(reinterpret_cast<const char*>(text->data()), text->size());
    HRESULT hr = RegistryScript::Parse(scriptText, {{"MODULE", path}}, script);
    // Puts the library path in front of the parser's message and keeps the parser's result.
    if (FAILED(hr)) error_info::Set("The registry script of " + path + ": " + error_info::Take());
    return hr;
}
