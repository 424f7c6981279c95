#pragma once
#include "duktape.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

class ScriptHeap;
struct SafeArray;

// Values between the object model and script. Empty is undefined, null is
// null, numbers, booleans and strings are themselves (UTF-8 in the object
// model, CESU-8 in the heap). A host object becomes the script object that
// stands for it (ScriptDispatchProxy); a script object or function becomes a
// host view of it (ScriptObjectDispatch); each turns back into the original
// when it crosses again. Whole numbers in the 32-bit range reach the host as
// VT_I4, other numbers as VT_R8; arrays from the host become script arrays.
class ScriptValueBridge {
public:
    explicit ScriptValueBridge(ScriptHeap& heap) : heap_(heap) {}

    void push(const Variant& value) const;
    void pushAll(const DispatchArguments& values) const;
    Variant toVariant(duk_idx_t index) const;
    // The values at first and the count - 1 after it, in order.
    DispatchArguments toArguments(duk_idx_t first, duk_idx_t count) const;

private:
    void pushObject(IDispatch* object) const;
    void pushArray(const SafeArray& array) const;
    Variant numberToVariant(double number) const;
    Variant objectToVariant(duk_idx_t index) const;

    ScriptHeap& heap_;
};
