#pragma once
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/os/registry/RegistryKey.h"
#include "platform/os/registry/RegistryScriptKey.h"

class Registry;

// The keys and values a component library enters in the registry, written as
// a script (see RegistryScriptParser):
//
//   HKCR
//   {
//       keep CLSID
//       {
//           {8A2…} = s 'Sample'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Registering creates the keys and sets the values. Unregistering undoes it:
// it deletes every value the script sets, then every key of the script that
// is not kept and is left empty. A key that held something else before
// registration keeps it, so registering and then unregistering leaves the
// registry as it was.
class RegistryScript {
public:
    // Fails with REGISTRY_E_BADSCRIPT and error information naming the line.
    static HRESULT Parse(std::string_view text, const RegistrySubstitutions& substitutions,
                         RegistryScript* script);

    HRESULT registerIn(Registry& registry) const;
    HRESULT unregisterFrom(Registry& registry) const;

private:
    static HRESULT RegisterKey(const RegistryKey& key, const RegistryScriptKey& script);
    static HRESULT UnregisterKey(const RegistryKey& key, const RegistryScriptKey& script);
    static HRESULT UnregisterSubkey(const RegistryKey& parent, const RegistryScriptKey& script);
    static bool IsEmpty(const RegistryKey& key);

    std::vector<RegistryScriptRoot> roots_;
};
