#pragma once
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/IDispatchEx.h"

class ScriptHeap;
class ScriptObjectSlot;

// A host object as script reaches it. Script names are case-sensitive: an
// object that offers IDispatchEx is asked with its case respected; a plain
// IDispatch matches names as it does (without regard to case).
class ScriptHostObject {
public:
    explicit ScriptHostObject(ComPtr<IDispatch> object);
    // Empties the object's slot, which must not name a record that is gone.
    ~ScriptHostObject();
    ScriptHostObject(const ScriptHostObject&) = delete;
    ScriptHostObject& operator=(const ScriptHostObject&) = delete;

    IDispatch* dispatch() const { return object_.get(); }
    // The script object that stands for it (its heap pointer).
    void* scriptObject() const { return scriptObject_; }
    void setScriptObject(void* heapPointer) { scriptObject_ = heapPointer; }
    // Puts the script object (made in heap) in the object's own slot, for
    // the object's identity, when the slot is free.
    void keepInSlot(const ScriptHeap& heap, const IUnknown* identity, ScriptObjectSlot& slot);

    bool hasMember(const std::string& name, DISPID* id) const;
    HRESULT invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) const;
    // The text of a failed call: the object's error information, or a
    // description of the code when it left none.
    static std::string FailureText(const std::string& name, HRESULT code);

private:
    ComPtr<IDispatch> object_;
    ComPtr<IDispatchEx> objectEx_;
    void* scriptObject_ = nullptr;
    ScriptObjectSlot* slot_ = nullptr;  // in the object, which this record keeps alive
};
