#pragma once
#include <memory>
#include <string>
#include <vector>

#include "duktape.h"
#include "host/script/IScriptValue.h"
#include "platform/com/ComObject.h"
#include "platform/com/IDispatchEx.h"

class ScriptHeap;

// The host's view of a script object or function (the global object too).
// Its names are the object's properties: with fdexNameCaseSensitive a name is
// found with its case respected; otherwise, failing an exact match, among the
// object's own properties without regard to case. Reading a name gives the
// property's value; calling it as a method calls the function it holds with
// the object as this; putting it sets the property. The default member
// (DISPID_VALUE) called as a method calls the value itself (a listener, a
// compiled handler); read, it gives the value's text.
//
// The view keeps its value alive in the heap and lets go of it when released.
// A script value has one view at a time, so the host can compare them by
// identity (detachEvent). Once the heap is gone the view is inert: its calls
// fail and its release is harmless.
class ScriptObjectDispatch final : public ComObject<IDispatchEx, IScriptValue> {
public:
    // The view of the object at index: its existing view, or a new one.
    static ComPtr<ScriptObjectDispatch> ViewOf(ScriptHeap& heap, duk_idx_t index);

    ScriptObjectDispatch(std::weak_ptr<ScriptHeap> heap, void* value);
    ~ScriptObjectDispatch() override;

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;
    HRESULT GetDispID(const std::string& name, std::uint32_t options, DISPID* id) override;
    HRESULT InvokeEx(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                     Variant* result) override;
    bool pushOnto(ScriptHeap& heap) override;

private:
    DISPID idOfName(const std::string& name);
    static HRESULT Gone();

    // Safe-call operations on [value arguments…].
    static duk_ret_t FindName(duk_context* context, void* query);
    static duk_ret_t CallValue(duk_context* context, void* call);
    static duk_ret_t CallMember(duk_context* context, void* call);
    static bool PushNameIgnoringCase(duk_context* context, std::string_view name);

    std::weak_ptr<ScriptHeap> heap_;
    void* value_;                     // the value's heap pointer, its key among the kept values
    std::vector<std::string> names_;  // by id - 1
};
