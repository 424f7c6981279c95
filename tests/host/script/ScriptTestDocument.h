#pragma once
#include <string>
#include <vector>

#include "tests/host/script/ScriptTestElement.h"

// The page's document: title, getElementById, refuse() (which always fails
// with error information) and a default member that echoes its argument.
class ScriptTestDocument : public DispatchObject<ScriptTestDocument, ComObject<IDispatch>> {
public:
    static const DispatchTable<ScriptTestDocument>& Members();

    ScriptTestElement* elementById(const std::string& id) const;
    ScriptTestElement& add(std::string id, ComPtr<IDispatch> parent);

    std::string title = "Test page";
    std::vector<ComPtr<ScriptTestElement>> elements;
};
