#pragma once
#include <string>
#include <string_view>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

// What HKEY_CLASSES_ROOT of the process's registry says about classes. Each
// answer is S_OK, S_FALSE when the registry does not know the class, or a
// failure with error information when its entry cannot be used.
class RegisteredClasses {
public:
    // The class a program id stands for: HKCR\<ProgID>\CLSID.
    static HRESULT ClassIdOf(std::string_view progId, CLSID* clsid);
    // The library that serves a class: HKCR\CLSID\{…}\InprocServer32.
    static HRESULT InprocServerOf(const CLSID& clsid, std::string* library);

private:
    // The default value of a key under HKCR as text (REG_EXPAND_SZ expanded).
    static HRESULT DefaultTextOf(const std::string& keyPath, std::string* text);
};
