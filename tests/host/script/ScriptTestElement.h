#pragma once
#include <string>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// A page element as script sees it: id, innerHTML, className, relevant,
// parentNode and a setActive() method that counts its calls.
class ScriptTestElement : public DispatchObject<ScriptTestElement, ComObject<IDispatch>> {
public:
    ScriptTestElement(std::string id, ComPtr<IDispatch> parent)
        : id(std::move(id)), parentNode(std::move(parent))
    {
    }

    static const DispatchTable<ScriptTestElement>& Members();

    std::string id;
    ComPtr<IDispatch> parentNode;
    std::string innerHTML;
    std::string className;
    Variant relevant;
    int activations = 0;
};
