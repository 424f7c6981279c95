#pragma once
#include "platform/com/HResult.h"

// Result codes of the registry: the HRESULTs of the matching system errors,
// so callers may test them as they would the system's.

// No such key or value.
inline constexpr HRESULT REGISTRY_E_NOTFOUND = static_cast<HRESULT>(0x80070002u);
// A change was made in memory but the file was not written.
inline constexpr HRESULT REGISTRY_E_WRITEFAULT = static_cast<HRESULT>(0x8007001Du);
// A registry script is not well formed.
inline constexpr HRESULT REGISTRY_E_BADSCRIPT = static_cast<HRESULT>(0x8007000Du);
// Some lines of the file could not be read.
inline constexpr HRESULT REGISTRY_E_DAMAGED = static_cast<HRESULT>(0x800703F1u);
// The key was deleted after it was opened.
inline constexpr HRESULT REGISTRY_E_KEYDELETED = static_cast<HRESULT>(0x800703FAu);
