/*
 * Defines download result codes as HRESULT constants. E_PENDING marks data that has not arrived
 * yet, and the INET_E_ codes give why a download failed, such as a bad URL, a connection failure
 * or timeout, an unknown protocol or a failed redirect.
 */
#pragma once
#include "platform/com/HResult.h"

// The data is not there yet: more is coming.
inline constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);

// The result codes of failed downloads.
inline constexpr HRESULT INET_E_INVALID_URL = static_cast<HRESULT>(0x800C0002u);
// CoInternetGetSession returns this while the host has installed no session.
inline constexpr HRESULT INET_E_NO_SESSION = static_cast<HRESULT>(0x800C0003u);
inline constexpr HRESULT INET_E_CANNOT_CONNECT = static_cast<HRESULT>(0x800C0004u);
inline constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = static_cast<HRESULT>(0x800C0005u);
inline constexpr HRESULT INET_E_OBJECT_NOT_FOUND = static_cast<HRESULT>(0x800C0006u);
inline constexpr HRESULT INET_E_DOWNLOAD_FAILURE = static_cast<HRESULT>(0x800C0008u);
inline constexpr HRESULT INET_E_CONNECTION_TIMEOUT = static_cast<HRESULT>(0x800C000Bu);
inline constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = static_cast<HRESULT>(0x800C000Du);
inline constexpr HRESULT INET_E_SECURITY_PROBLEM = static_cast<HRESULT>(0x800C000Eu);
inline constexpr HRESULT INET_E_REDIRECT_FAILED = static_cast<HRESULT>(0x800C0014u);
