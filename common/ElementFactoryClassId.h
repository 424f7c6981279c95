#pragma once
#include <string_view>

#include "platform/com/Guid.h"

// The class id of the engine's element factory. The default behaviour
// "VQForms" names it ("CLSID:" and this text), and the page filter knows a
// page that carries the engine's own object tag by it.
inline constexpr CLSID CLSID_ElementFactory{
    0x125F90C8, 0x2F61, 0x4467, {0x97, 0xDC, 0x60, 0x09, 0x77, 0xD8, 0x68, 0x86}};
inline constexpr std::string_view kElementFactoryClassIdText = "125F90C8-2F61-4467-97DC-600977D86886";
