/*
 * Parses a registry script into key trees, one per root, then applies or undoes them through
 * RegistryKey. Registering walks each tree from the top, setting a key's values before creating
 * its subkeys. Unregistering walks from the bottom, clearing subkeys first so that a key is judged
 * empty only after its own children are gone. Both stop at the first failure and leave earlier
 * changes in place.
 */
#include "platform/os/registry/RegistryScript.h"

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryResults.h"
#include "platform/os/registry/RegistryScriptParser.h"

namespace {

// A key or value that is already gone is what undoing wants.
HRESULT AlreadyGoneIsDone(HRESULT hr)
{
    // Clears the error information too, since the call now counts as a success.
    if (hr != REGISTRY_E_NOTFOUND) return hr;
    error_info::Clear();
    return S_OK;
}

}  // namespace

HRESULT RegistryScript::Parse(std::string_view text, const RegistrySubstitutions& substitutions,
                              RegistryScript* script)
{
    std::vector<RegistryScriptToken> tokens;
    HRESULT hr = RegistryScriptTokenizer::Tokenize(text, &tokens);
    if (FAILED(hr)) return hr;
    std::vector<RegistryScriptRoot> roots;
    hr = RegistryScriptParser(std::move(tokens), substitutions).parse(&roots);
    // Roots are assigned only on success, so a script that fails to parse keeps what it held.
    if (SUCCEEDED(hr)) script->roots_ = std::move(roots);
    return hr;
}

HRESULT RegistryScript::registerIn(Registry& registry) const
{
    for (const RegistryScriptRoot& root : roots_) {
        HRESULT hr = RegisterKey(registry.root(root.root), root.key);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT RegistryScript::unregisterFrom(Registry& registry) const
{
    for (const RegistryScriptRoot& root : roots_) {
        HRESULT hr = UnregisterKey(registry.root(root.root), root.key);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT RegistryScript::RegisterKey(const RegistryKey& key, const RegistryScriptKey& script)
{
    for (const RegistryNamedValue& value : script.values) {
        HRESULT hr = key.setValue(value.name, value.value);
        if (FAILED(hr)) return hr;
    }
    for (const RegistryScriptKey& subkeyScript : script.subkeys) {
        RegistryKey subkey;
        HRESULT hr = key.create(subkeyScript.name, &subkey);
        // create also opens a key that already exists, so registering twice sets the same values
        // again without adding keys.
        if (SUCCEEDED(hr)) hr = RegisterKey(subkey, subkeyScript);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT RegistryScript::UnregisterKey(const RegistryKey& key, const RegistryScriptKey& script)
{
    for (const RegistryScriptKey& subkeyScript : script.subkeys) {
        HRESULT hr = UnregisterSubkey(key, subkeyScript);
        if (FAILED(hr)) return hr;
    }
    for (const RegistryNamedValue& value : script.values) {
        HRESULT hr = AlreadyGoneIsDone(key.deleteValue(value.name));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT RegistryScript::UnregisterSubkey(const RegistryKey& parent, const RegistryScriptKey& script)
{
    RegistryKey subkey;
    HRESULT hr = parent.open(script.name, &subkey);
    // A missing subkey has nothing below it to undo; any other failure is returned.
    if (FAILED(hr)) return AlreadyGoneIsDone(hr);
    hr = UnregisterKey(subkey, script);
    // Example: with `keep CLSID { {X} { InprocServer32 = s 'M' } }`, InprocServer32 loses its
    // default value, is left empty and is deleted, and then {X} is deleted. CLSID stays, even when
    // empty, because it is kept.
    if (FAILED(hr) || script.kept || !IsEmpty(subkey)) return hr;
    return parent.deleteSubtree(script.name);
}

bool RegistryScript::IsEmpty(const RegistryKey& key)
{
    std::vector<std::string> subkeys;
    std::vector<RegistryNamedValue> values;
    // A failed enumeration counts as not empty, so the key is left in place rather than deleted.
    return SUCCEEDED(key.enumerateSubkeys(&subkeys)) && SUCCEEDED(key.enumerateValues(&values)) &&
           subkeys.empty() && values.empty();
}
