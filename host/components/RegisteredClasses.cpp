/*
 * Answers class lookups from HKEY_CLASSES_ROOT through DefaultTextOf, which opens a key and reads
 * its default value as text. ClassIdOf parses that text as a GUID, and InprocServerOf requires it
 * to be non-empty. S_FALSE from DefaultTextOf passes straight through both.
 */
#include "host/components/RegisteredClasses.h"

#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryResults.h"

HRESULT RegisteredClasses::ClassIdOf(std::string_view progId, CLSID* clsid)
{
    // A backslash would make the id reach into a deeper key, so such ids, and empty ones, count as
    // unknown.
    if (progId.empty() || progId.find('\\') != std::string_view::npos) return S_FALSE;
    const std::string keyPath = std::string(progId) + "\\CLSID";
    std::string text;
    HRESULT hr = DefaultTextOf(keyPath, &text);
    if (hr != S_OK) return hr;
    auto parsed = Guid::parse(text);
    if (!parsed)
        return error_info::Fail(CO_E_CLASSSTRING, "HKEY_CLASSES_ROOT\\" + keyPath + " holds \"" + text +
                                                      "\", which is not a class id");
    *clsid = *parsed;
    return S_OK;
}

HRESULT RegisteredClasses::InprocServerOf(const CLSID& clsid, std::string* library)
{
    HRESULT hr = DefaultTextOf("CLSID\\" + clsid.toString() + "\\InprocServer32", library);
    // An entry that names no library is a failure rather than S_FALSE, since the class key does
    // exist.
    if (hr == S_OK && library->empty())
        return error_info::Fail(REGDB_E_CLASSNOTREG, "No library is named for class " + clsid.toString());
    return hr;
}

HRESULT RegisteredClasses::DefaultTextOf(const std::string& keyPath, std::string* text)
{
    RegistryKey key;
    HRESULT hr = Registry::Process().root(RegistryRoot::ClassesRoot).open(keyPath, &key);
    // Only a missing key means "not registered". Its error information is cleared because S_FALSE
    // is no failure, while other open or read failures pass through.
    if (hr == REGISTRY_E_NOTFOUND) {
        error_info::Clear();
        return S_FALSE;
    }
    RegistryValue value = RegistryValue::Dword(0);
    if (SUCCEEDED(hr)) hr = key.queryValue("", &value);
    if (FAILED(hr)) return hr;
    if (!value.isText())
        return error_info::Fail(REGDB_E_CLASSNOTREG, "The default value of " + key.path() + " is not text");
    *text = value.expandedText();
    return S_OK;
}
