#pragma once
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// A node list: length, and item(index) as its default member.
class ScriptTestList : public DispatchObject<ScriptTestList, ComObject<IDispatch>> {
public:
    explicit ScriptTestList(std::vector<ComPtr<IDispatch>> items) : items(std::move(items)) {}

    static const DispatchTable<ScriptTestList>& Members();

    std::vector<ComPtr<IDispatch>> items;
};
