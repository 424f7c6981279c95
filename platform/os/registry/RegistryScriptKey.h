#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/os/registry/RegistryRoot.h"
#include "platform/os/registry/RegistryValue.h"

// A key as a registry script gives it: the values it sets (the default value
// has the empty name) and its subkeys. A kept key is shared with others: it
// stays when the script is undone.
struct RegistryScriptKey {
    std::string name;
    bool kept = false;
    std::vector<RegistryNamedValue> values;
    std::vector<RegistryScriptKey> subkeys;
};

// What a script gives under one root.
struct RegistryScriptRoot {
    RegistryRoot root;
    RegistryScriptKey key;
};

// Texts that stand for %NAME% in a script's names and strings ("MODULE" →
// the library's full path).
using RegistrySubstitutions = std::map<std::string, std::string>;
