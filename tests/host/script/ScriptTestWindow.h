#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tests/host/script/ScriptTestDocument.h"

// The window behind the global scope. Members: window (itself), document, event, value (any
// Variant, read and written), alert(text) which logs its text, keep(callback)
// which stores a callback, call(callback, arguments…) which calls a callback
// back at once, and hook() which runs onHook. Elements of the document answer
// by their id.
class ScriptTestWindow : public DispatchObject<ScriptTestWindow, ComObject<IDispatch>> {
public:
    ScriptTestWindow() : document(MakeObject<ScriptTestDocument>()) {}

    static const DispatchTable<ScriptTestWindow>& Members();
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

    ComPtr<ScriptTestDocument> document;
    Variant event;
    Variant value;
    std::vector<std::string> log;
    std::vector<ComPtr<IDispatch>> callbacks;
    std::function<void()> onHook;

private:
    static constexpr DISPID firstElementId = 1000;
};
