/*
 * Carries values both ways between variants and the interpreter's stack. push and pushAll turn
 * variants into script values: arrays are built element by element, and objects go in as their own
 * script value or as a proxy. toVariant and toArguments read stack values back, turning host
 * proxies into their dispatch and other objects into ScriptObjectDispatch views. Strings pass
 * through ScriptText in each direction.
 */
#include "host/script/ScriptValueBridge.h"

#include <cmath>
#include <limits>

#include "host/script/IScriptValue.h"
#include "host/script/ScriptDispatchProxy.h"
#include "host/script/ScriptHeap.h"
#include "host/script/ScriptObjectDispatch.h"
#include "host/script/ScriptText.h"
#include "platform/com/ComPtr.h"

void ScriptValueBridge::push(const Variant& value) const
{
    duk_context* context = heap_.context();
    // The array flag is tested before the switch because it is combined with an element type, so
    // an array type would match no case below.
    if (value.type() & VT_ARRAY) {
        pushArray(*value.asArray());
        return;
    }
    switch (value.type()) {
        case VT_NULL:
            duk_push_null(context);
            return;
        case VT_I2:
        case VT_I4:
        case VT_UI1:
            // I2, I4 and UI1 values all fit in an int.
            duk_push_int(context, value.asInt());
            return;
        case VT_R4:
        case VT_R8:
            duk_push_number(context, value.asDouble());
            return;
        case VT_BOOL:
            duk_push_boolean(context, value.asBool());
            return;
        case VT_BSTR: {
            const std::string text = ScriptText::ToScript(value.asString().view());
            duk_push_lstring(context, text.data(), text.size());
            return;
        }
        case VT_DISPATCH:
            pushObject(value.asDispatch());
            return;
        case VT_UNKNOWN:
            // pushObject pushes null when the query yields no dispatch.
            pushObject(ComPtr<IUnknown>(value.asUnknown()).query<IDispatch>().get());
            return;
        // Types not listed, VT_EMPTY among them, become undefined.
        default:
            duk_push_undefined(context);
            return;
    }
}

void ScriptValueBridge::pushAll(const DispatchArguments& values) const
{
    for (const Variant& value : values) push(value);
}

void ScriptValueBridge::pushObject(IDispatch* object) const
{
    if (!object) {
        duk_push_null(heap_.context());
        return;
    }
    ComPtr<IScriptValue> scriptValue = ComPtr<IDispatch>(object).query<IScriptValue>();
    // A view of this heap pushes its own script value back, so a value that went to the host
    // returns as the same script object; a view of another heap returns false and gets a proxy.
    if (scriptValue && scriptValue->pushOnto(heap_)) return;
    ScriptDispatchProxy::Push(heap_, object);
}

void ScriptValueBridge::pushArray(const SafeArray& array) const
{
    duk_context* context = heap_.context();
    duk_push_array(context);
    // Byte arrays keep their elements in bytes and all others in items; each element is set at its
    // own index.
    const bool bytes = array.elementType == VT_UI1;
    const std::size_t count = bytes ? array.bytes.size() : array.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes)
            duk_push_uint(context, array.bytes[i]);
        else
            push(array.items[i]);
        // Stores the value at -1 into the array at -2 and pops it, so the array is back on top for
        // the next element.
        duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(i));
    }
}

Variant ScriptValueBridge::toVariant(duk_idx_t index) const
{
    duk_context* context = heap_.context();
    switch (duk_get_type(context, index)) {
        case DUK_TYPE_NULL:
            return Variant::Null();
        case DUK_TYPE_BOOLEAN:
            return Variant(static_cast<bool>(duk_get_boolean(context, index)));
        case DUK_TYPE_NUMBER:
            return numberToVariant(duk_get_number(context, index));
        case DUK_TYPE_STRING: {
            // Duktape reports symbols with the string type; they become an empty variant rather
            // than text.
            if (duk_is_symbol(context, index)) return Variant();
            duk_size_t length = 0;
            const char* text = duk_get_lstring(context, index, &length);
            return Variant(ScriptText::FromScript({text, length}));
        }
        case DUK_TYPE_OBJECT:
            return objectToVariant(index);
        default:
            return Variant();
    }
}

DispatchArguments ScriptValueBridge::toArguments(duk_idx_t first, duk_idx_t count) const
{
    DispatchArguments arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (duk_idx_t i = 0; i < count; ++i) arguments.push_back(toVariant(first + i));
    return arguments;
}

Variant ScriptValueBridge::numberToVariant(double number) const
{
    constexpr double kSmallest = std::numeric_limits<std::int32_t>::min();
    constexpr double kLargest = std::numeric_limits<std::int32_t>::max();
    // Whole numbers in the int32 range become integers: 3.0 gives 3, while 3.5, 2^31 and NaN stay
    // doubles.
    const bool whole = number >= kSmallest && number <= kLargest && std::trunc(number) == number;
    // Negative zero stays a double so its sign survives the trip back to script.
    if (whole && !(number == 0 && std::signbit(number))) return Variant(static_cast<std::int32_t>(number));
    return Variant(number);
}

Variant ScriptValueBridge::objectToVariant(duk_idx_t index) const
{
    // A proxy for a host object unwraps to the object it stands for, so the host gets its own
    // object back rather than a view of the proxy.
    if (ScriptHostObject* host = ScriptDispatchProxy::HostObjectOf(heap_.context(), index))
        return Variant(ComPtr<IDispatch>(host->dispatch()));
    // Every other object, functions included, becomes its single view, which keeps the value alive
    // while the host holds it.
    return Variant(ComPtr<IDispatch>(ScriptObjectDispatch::ViewOf(heap_, index)));
}
