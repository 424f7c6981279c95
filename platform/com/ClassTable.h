#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/IClassFactory.h"

// The process's table of creatable classes: class id, program ids and a
// function that makes one object. Libraries enter their classes when they are
// loaded; creation by class id or program id looks here.
namespace class_table {

using Creator = std::function<HRESULT(const IID& iid, void** object)>;

// Enters a class. A program id may be "" (none); a versioned id and its
// version-independent form are entered as two program ids.
void Register(const CLSID& clsid, std::vector<std::string> progIds, Creator creator);
void Unregister(const CLSID& clsid);

// CLSIDFromProgID; also accepts "{…}" class id text. Program ids are
// compared without regard to case.
HRESULT ClsidFromProgId(std::string_view progId, CLSID* clsid);

// The creator of a ComObject class made with its default constructor.
template <class T>
Creator CreatorOf()
{
    return [](const IID& iid, void** object) { return MakeObject<T>()->QueryInterface(iid, object); };
}

// A class factory for a class of the table.
HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object);

}  // namespace class_table

// CoCreateInstance: the outer unknown and the class context are ignored.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid,
                         void** object);

// Creates an object by program id (or "{…}" class id text) and asks it for T.
template <class T>
HRESULT CreateInstance(std::string_view progId, ComPtr<T>& object)
{
    CLSID clsid;
    HRESULT hr = class_table::ClsidFromProgId(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, 0, T::iid, object.putVoid());
}

inline constexpr std::uint32_t CLSCTX_ALL = 0x17;
