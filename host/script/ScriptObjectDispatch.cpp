/*
 * Lets the host use a script value through IDispatchEx. GetDispID runs FindName inside a ScriptRun
 * and hands out a DISPID for the name found. InvokeEx pushes the value and the converted
 * arguments, then runs CallMember or CallValue on them. Ids index names_, which only grows, so an
 * id stays valid for the view's life. ViewOf reuses a view through the heap's view table, and the
 * destructor removes the entry and the keep while the heap still exists.
 */
#include "host/script/ScriptObjectDispatch.h"

#include "host/script/ScriptHeap.h"
#include "host/script/ScriptRun.h"
#include "host/script/ScriptText.h"
#include "host/script/ScriptValueBridge.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"

namespace {

struct NameQuery {
    std::string_view name;  // CESU-8
    bool caseSensitive;
    // Set from fdexNameEnsure: when nothing matches, the property is created as undefined instead
    // of failing.
    bool ensure;
};

struct MemberCall {
    std::string_view name;  // CESU-8; empty for the default member
    std::uint16_t flags;
};

void PushName(duk_context* context, std::string_view name)
{
    duk_push_lstring(context, name.data(), name.size());
}

}  // namespace

ComPtr<ScriptObjectDispatch> ScriptObjectDispatch::ViewOf(ScriptHeap& heap, duk_idx_t index)
{
    void* value = duk_get_heapptr(heap.context(), index);
    if (ScriptObjectDispatch* view = heap.findView(value)) return ComPtr<ScriptObjectDispatch>(view);
    // The value is kept before the view exists so collection cannot take it while the host holds
    // the view; the destructor's forget balances this.
    heap.keep(index);
    auto view = MakeObject<ScriptObjectDispatch>(heap.weak_from_this(), value);
    heap.addView(value, view.get());
    return view;
}

ScriptObjectDispatch::ScriptObjectDispatch(std::weak_ptr<ScriptHeap> heap, void* value)
    : heap_(std::move(heap)), value_(value)
{
}

ScriptObjectDispatch::~ScriptObjectDispatch()
{
    // Once the heap is gone its kept values and view table are gone with it, so there is nothing
    // to undo.
    if (std::shared_ptr<ScriptHeap> heap = heap_.lock()) {
        heap->removeView(value_);
        heap->forget(value_);
    }
}

HRESULT ScriptObjectDispatch::Gone()
{
    return error_info::Fail(E_UNEXPECTED, "the script engine of this object is gone");
}

bool ScriptObjectDispatch::pushOnto(ScriptHeap& heap)
{
    std::shared_ptr<ScriptHeap> mine = heap_.lock();
    // A view of another heap cannot push its pointer here; false lets the caller push a proxy
    // instead.
    if (mine.get() != &heap) return false;
    duk_push_heapptr(heap.context(), value_);
    return true;
}

HRESULT ScriptObjectDispatch::GetIDsOfNames(const std::string& name, DISPID* id)
{
    // No options are passed, so a name without an exact match is looked up without regard to case.
    return GetDispID(name, 0, id);
}

HRESULT ScriptObjectDispatch::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                                     Variant* result)
{
    return InvokeEx(id, flags, arguments, result);
}

HRESULT ScriptObjectDispatch::GetDispID(const std::string& name, std::uint32_t options, DISPID* id)
{
    if (!id) return E_POINTER;
    *id = DISPID_UNKNOWN;
    std::shared_ptr<ScriptHeap> heap = heap_.lock();
    if (!heap) return Gone();
    ScriptRun run(std::move(heap));
    const std::string scriptName = ScriptText::ToScript(name);
    NameQuery query{scriptName, (options & fdexNameCaseSensitive) != 0, (options & fdexNameEnsure) != 0};
    duk_push_heapptr(run.context(), value_);
    Variant found;
    // FindName gives undefined when nothing matched; that converts to a non-string variant and
    // ends in DISP_E_UNKNOWNNAME.
    if (HRESULT hr = run.call(FindName, &query, 1, &found); FAILED(hr)) return hr;
    if (found.type() != VT_BSTR) return error_info::Fail(DISP_E_UNKNOWNNAME, "unknown name '" + name + "'");
    *id = idOfName(found.asString().str());
    return S_OK;
}

HRESULT ScriptObjectDispatch::InvokeEx(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                                       Variant* result)
{
    const bool isDefault = id == DISPID_VALUE;
    // Ids run from 1 to names_.size(), and DISPID_VALUE selects the default member; with three
    // names, ids 1 to 3 pass and 4 gives DISP_E_MEMBERNOTFOUND.
    if (!isDefault && (id < 1 || static_cast<std::size_t>(id) > names_.size())) return DISP_E_MEMBERNOTFOUND;
    std::shared_ptr<ScriptHeap> heap = heap_.lock();
    if (!heap) return Gone();
    ScriptRun run(std::move(heap));
    // Checked before any push, so an argument list too long for the stack fails with E_INVALIDARG
    // instead of pushing past the room made.
    if (!run.makeRoom(arguments.size())) return E_INVALIDARG;
    // names_ hold the UTF-8 text that toVariant gave, so the name goes back to CESU-8 for the
    // property access.
    const std::string name = isDefault ? std::string() : ScriptText::ToScript(names_[id - 1]);
    MemberCall call{name, flags};
    duk_push_heapptr(run.context(), value_);
    ScriptValueBridge(run.heap()).pushAll(arguments);
    Variant ignored;
    // The count includes the value at index 0; when result is null, the value goes into a variant
    // that is discarded.
    return run.call(isDefault ? CallValue : CallMember, &call, static_cast<duk_idx_t>(arguments.size() + 1),
                    result ? result : &ignored);
}

DISPID ScriptObjectDispatch::idOfName(const std::string& name)
{
    // A linear search keeps each name at one id; a new name gets the next id, so the first name is
    // 1.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<DISPID>(i + 1);
    names_.push_back(name);
    return static_cast<DISPID>(names_.size());
}

// [object] → the name as the object has it, or undefined.
duk_ret_t ScriptObjectDispatch::FindName(duk_context* context, void* data)
{
    const NameQuery& query = *static_cast<const NameQuery*>(data);
    // duk_has_prop follows the prototype chain, so an exact match may be an inherited property,
    // while the case-blind fallback sees only own ones.
    if (duk_has_prop_lstring(context, 0, query.name.data(), query.name.size())) {
        PushName(context, query.name);
        return 1;
    }
    // The fallback runs only when case need not match.
    if (!query.caseSensitive && PushNameIgnoringCase(context, query.name)) return 1;
    if (query.ensure) {
        // Creating the property as undefined gives the name a real property, which later calls on
        // its id can read or set.
        duk_push_undefined(context);
        duk_put_prop_lstring(context, 0, query.name.data(), query.name.size());
        PushName(context, query.name);
        return 1;
    }
    duk_push_undefined(context);
    return 1;
}

// Leaves the matching key on the stack top when there is one.
bool ScriptObjectDispatch::PushNameIgnoringCase(duk_context* context, std::string_view name)
{
    // Non-enumerable own properties are included, so names that a for-in loop would skip can still
    // be matched.
    duk_enum(context, 0, DUK_ENUM_OWN_PROPERTIES_ONLY | DUK_ENUM_INCLUDE_NONENUMERABLE);
    while (duk_next(context, -1, 0)) {
        duk_size_t length = 0;
        const char* key = duk_get_lstring(context, -1, &length);
        // On a match the enumerator stays under the key; the safe call returns only the top value,
        // so nothing more needs popping.
        if (key && AsciiCase::equalIgnoringCase({key, length}, name)) return true;
        duk_pop(context);
    }
    duk_pop(context);
    return false;
}

// [value arguments…]: a function called as a method is called with this
// undefined (the global object); read, the value gives its text.
duk_ret_t ScriptObjectDispatch::CallValue(duk_context* context, void* data)
{
    const MemberCall& call = *static_cast<const MemberCall*>(data);
    // Index 0 holds the value itself, so every other slot is an argument.
    const duk_idx_t argumentCount = duk_get_top(context) - 1;
    if ((call.flags & DISPATCH_METHOD) && duk_is_callable(context, 0)) {
        // duk_call finds the function below its arguments and leaves one result in their place.
        duk_call(context, argumentCount);
        return 1;
    }
    if (call.flags & DISPATCH_PROPERTYGET) {
        duk_dup(context, 0);
        // A duplicate is converted so the value at index 0 keeps its type; duk_to_string may call
        // an object's toString.
        duk_to_string(context, -1);
        return 1;
    }
    return duk_type_error(context, "the script value is not a function");
}

// [object arguments…]
duk_ret_t ScriptObjectDispatch::CallMember(duk_context* context, void* data)
{
    const MemberCall& call = *static_cast<const MemberCall*>(data);
    const duk_idx_t argumentCount = duk_get_top(context) - 1;
    if (call.flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // duk_put_prop stores the value on the stack top, which is the last argument, so any
        // earlier extra arguments are ignored.
        if (argumentCount == 0) return duk_type_error(context, "no value to put");
        duk_put_prop_lstring(context, 0, call.name.data(), call.name.size());
        duk_push_undefined(context);
        return 1;
    }
    duk_get_prop_lstring(context, 0, call.name.data(), call.name.size());
    if ((call.flags & DISPATCH_METHOD) && duk_is_callable(context, -1)) {
        // Moving the function under the object gives the function, this, arguments order that
        // duk_call_method expects.
        duk_insert(context, 0);
        duk_call_method(context, argumentCount);
        return 1;
    }
    // For a read, the property value already on the top is the result, even when it is a function.
    if (call.flags & DISPATCH_PROPERTYGET) return 1;
    return duk_type_error(context, "'%.*s' is not a function", static_cast<int>(call.name.size()),
                          call.name.data());
}
