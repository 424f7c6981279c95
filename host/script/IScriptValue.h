#pragma once
#include "platform/com/IUnknown.h"

class ScriptHeap;

// A host view of a value that lives in a script heap. When the view comes back
// to script in the same heap, script gets its own value again rather than a
// wrapper of the view.
struct IScriptValue : IUnknown {
    static constexpr IID iid{0x3b1a0201, 0x7c2e, 0x4f10, {0x9a, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
    using Base = IUnknown;

    // Pushes the value onto heap's stack; false when it lives in another heap
    // or its heap is gone.
    virtual bool pushOnto(ScriptHeap& heap) = 0;

protected:
    ~IScriptValue() = default;
};
