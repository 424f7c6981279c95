#pragma once
#include "platform/com/IUnknown.h"

class ScriptHeap;
class ScriptHostObject;

// Where a host object keeps the script object that stands for it in one
// script heap, so that handing the object to that heap's script again goes
// straight to its script object instead of searching the heap's host objects
// (page elements are handed out by the ten thousand). The heap's record of
// the object fills the slot when it is made and empties it when it goes
// (with its heap); another heap that meets the object finds its record by
// the object's identity as before.
class ScriptObjectSlot {
public:
    ScriptObjectSlot() = default;
    ScriptObjectSlot(const ScriptObjectSlot&) = delete;
    ScriptObjectSlot& operator=(const ScriptObjectSlot&) = delete;

    // The script object (its heap pointer) of the object with this identity
    // in heap, or null when the slot holds another heap's or another
    // identity's, or none.
    void* scriptObjectIn(const ScriptHeap& heap, const IUnknown* identity) const
    {
        return heap_ == &heap && identity_ == identity ? scriptObject_ : nullptr;
    }
    // Keeps the script object of host, heap's record of the object with this
    // identity, when the slot is empty; false when it holds another.
    bool fill(const ScriptHeap& heap, const ScriptHostObject& host, const IUnknown* identity,
              void* scriptObject)
    {
        if (host_) return host_ == &host;
        heap_ = &heap;
        host_ = &host;
        identity_ = identity;
        scriptObject_ = scriptObject;
        return true;
    }
    // Empties the slot when it holds host's script object.
    void empty(const ScriptHostObject& host)
    {
        if (host_ != &host) return;
        heap_ = nullptr;
        host_ = nullptr;
        identity_ = nullptr;
        scriptObject_ = nullptr;
    }

private:
    const ScriptHeap* heap_ = nullptr;
    const ScriptHostObject* host_ = nullptr;
    const IUnknown* identity_ = nullptr;
    void* scriptObject_ = nullptr;
};

// A host object that keeps a slot for its script object.
struct IScriptObjectSlot : IUnknown {
    static constexpr IID iid{0x3b1a0202, 0x7c2e, 0x4f10, {0x9a, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
    using Base = IUnknown;

    virtual ScriptObjectSlot& scriptObjectSlot() = 0;

protected:
    ~IScriptObjectSlot() = default;
};
