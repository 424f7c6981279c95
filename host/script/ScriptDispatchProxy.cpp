#include "host/script/ScriptDispatchProxy.h"

#include <cstring>

#include "host/script/IScriptObjectSlot.h"
#include "host/script/ScriptErrorText.h"
#include "host/script/ScriptHeap.h"
#include "host/script/ScriptHostObject.h"
#include "host/script/ScriptText.h"
#include "host/script/ScriptValueBridge.h"
#include "platform/com/ComPtr.h"

namespace {

// Hidden symbols (names that start with the byte 0xFF, which script cannot
// write) kept as constant arrays: Duktape finds the strings of such names by
// their address instead of hashing their text at each access.
// On the proxy's target: the host object, the expandos script gave it (made
// when it first gives one), and the functions handed out for its methods, by
// name.
constexpr char kHostObjectKey[] =
    "\xFF"
    "hostObject";
constexpr char kExpandosKey[] =
    "\xFF"
    "expandos";
constexpr char kMethodsKey[] =
    "\xFF"
    "methods";
// On a function handed out for a member: its object, id and name.
constexpr char kOwnerKey[] =
    "\xFF"
    "owner";
constexpr char kMemberIdKey[] =
    "\xFF"
    "memberId";
constexpr char kMemberNameKey[] =
    "\xFF"
    "memberName";
// In the heap stash: the one handler object every proxy shares.
constexpr char kHandlerKey[] =
    "\xFF"
    "hostObjectHandler";

template <std::size_t N>
duk_bool_t GetHidden(duk_context* context, duk_idx_t index, const char (&key)[N])
{
    return duk_get_prop_literal_raw(context, index, key, N - 1);
}

template <std::size_t N>
void PutHidden(duk_context* context, duk_idx_t index, const char (&key)[N])
{
    duk_put_prop_literal_raw(context, index, key, N - 1);
}

// The function at the top of the stack invokes the member id.
bool CachedMethodIs(duk_context* context, DISPID id)
{
    GetHidden(context, -1, kMemberIdKey);
    const bool same = duk_get_int(context, -1) == id;
    duk_pop(context);
    return same;
}

template <std::size_t N>
ScriptHostObject* HostPointer(duk_context* context, duk_idx_t index, const char (&key)[N])
{
    GetHidden(context, index, key);
    auto* host = static_cast<ScriptHostObject*>(duk_get_pointer(context, -1));
    duk_pop(context);
    return host;
}

void PushHostFunction(duk_context* context, duk_c_function function, duk_idx_t argumentCount,
                      ScriptHostObject& host)
{
    duk_push_c_function(context, function, argumentCount);
    duk_push_pointer(context, &host);
    PutHidden(context, -2, kOwnerKey);
}

// A trap's first argument, the proxy's target, names the host object.
ScriptHostObject& TargetHost(duk_context* context)
{
    return *HostPointer(context, 0, kHostObjectKey);
}

// Pushes the expando store and a copy of the trap's key. An object that has
// none yet gets an empty one when asked to make it, else undefined (which
// the callers read as a store holding nothing).
bool PushExpandosAndKey(duk_context* context, bool make)
{
    const bool exists = GetHidden(context, 0, kExpandosKey);
    if (!exists && make) {
        duk_pop(context);
        duk_push_bare_object(context);
        duk_dup_top(context);
        PutHidden(context, 0, kExpandosKey);
    }
    duk_dup(context, 1);
    return exists || make;
}

// A trap may get a key that is neither string nor symbol (a number for an
// index); it becomes a string before any host work starts, since making it
// one may run script that throws.
void NormalizeKey(duk_context* context)
{
    if (!duk_is_string(context, 1) && !duk_is_symbol(context, 1)) duk_to_string(context, 1);
}

// Host parts run with the memory limit lifted: they cannot unwind from a
// failed allocation.
ScriptMemory::LimitScope LiftMemoryLimit(duk_context* context)
{
    return {ScriptHeap::Of(context).memory(), false};
}

bool KeyIs(duk_context* context, const char* name)
{
    const char* key = duk_is_symbol(context, 1) ? nullptr : duk_get_string(context, 1);
    return key && std::strcmp(key, name) == 0;
}

}  // namespace

// An object with a slot of its own (a page element) is found through it;
// any other by its identity among the heap's host objects.
void ScriptDispatchProxy::Push(ScriptHeap& heap, IDispatch* object)
{
    ComPtr<IUnknown> identity = IdentityOf(object);
    IUnknown* key = identity ? identity.get() : object;
    // The slot answers only for the identity it was filled for: an object
    // that hands out another's interfaces reaches that one's slot.
    ComPtr<IScriptObjectSlot> slotted = ComPtr<IDispatch>(object).query<IScriptObjectSlot>();
    ScriptObjectSlot* slot = slotted ? &slotted->scriptObjectSlot() : nullptr;
    if (void* scriptObject = slot ? slot->scriptObjectIn(heap, key) : nullptr) {
        duk_push_heapptr(heap.context(), scriptObject);
        return;
    }
    ScriptHostObject* host = heap.findHostObject(key);
    if (host) {
        duk_push_heapptr(heap.context(), host->scriptObject());
    } else {
        host = &heap.addHostObject(key, ComPtr<IDispatch>(object));
        Create(heap, *host);
    }
    if (slot) host->keepInSlot(heap, key, *slot);
}

ScriptHostObject* ScriptDispatchProxy::HostObjectOf(duk_context* context, duk_idx_t index)
{
    return duk_is_object(context, index) ? HostPointer(context, index, kHostObjectKey) : nullptr;
}

// Hidden keys bypass the traps: the store is set on the proxy's target.
void ScriptDispatchProxy::KeepExpandosAsGlobals(duk_context* context, duk_idx_t index)
{
    index = duk_normalize_index(context, index);
    duk_push_global_object(context);
    PutHidden(context, index, kExpandosKey);
}

void ScriptDispatchProxy::Create(ScriptHeap& heap, ScriptHostObject& host)
{
    duk_context* context = heap.context();
    duk_push_c_function(context, RefuseConstruction, 0);
    duk_push_pointer(context, &host);
    PutHidden(context, -2, kHostObjectKey);
    PushHandler(context);
    duk_push_proxy(context, 0);
    heap.keepForLife(-1);
    host.setScriptObject(duk_get_heapptr(context, -1));
}

void ScriptDispatchProxy::PushHandler(duk_context* context)
{
    ScriptHeap::Of(context).pushLifelong(kHandlerKey, [](duk_context* made) {
        const duk_function_list_entry traps[] = {
            {"get", Get, 3},     {"set", Set, 4},
            {"has", Has, 2},     {"deleteProperty", DeleteProperty, 2},
            {"apply", Apply, 3}, {nullptr, nullptr, 0},
        };
        duk_push_bare_object(made);
        duk_put_function_list(made, -1, traps);
    });
}

// [target key receiver]: the function is made once per object and name and
// kept on the target, so that calling a method makes no new object; an
// object that has since given the name another member gets a new one.
void ScriptDispatchProxy::PushMethod(duk_context* context, ScriptHostObject& host, DISPID id)
{
    if (!GetHidden(context, 0, kMethodsKey)) {
        duk_pop(context);
        duk_push_bare_object(context);
        duk_dup_top(context);
        PutHidden(context, 0, kMethodsKey);
    }
    duk_dup(context, 1);
    if (duk_get_prop(context, -2) && CachedMethodIs(context, id)) {
        duk_remove(context, -2);
        return;
    }
    duk_pop(context);
    PushHostFunction(context, CallMethod, DUK_VARARGS, host);
    duk_push_int(context, id);
    PutHidden(context, -2, kMemberIdKey);
    duk_dup(context, 1);
    PutHidden(context, -2, kMemberNameKey);
    duk_dup(context, 1);
    duk_dup(context, -2);
    duk_put_prop(context, -4);
    duk_remove(context, -2);
}

// The trap's key as a member name; false for a symbol.
bool ScriptDispatchProxy::MemberName(duk_context* context, std::string& name)
{
    if (duk_is_symbol(context, 1)) return false;
    duk_size_t length = 0;
    const char* text = duk_get_lstring(context, 1, &length);
    name = ScriptText::FromScript({text, length});
    return true;
}

bool ScriptDispatchProxy::IsMember(duk_context* context)
{
    const auto hostPart = LiftMemoryLimit(context);
    std::string name;
    DISPID id = DISPID_UNKNOWN;
    return MemberName(context, name) && TargetHost(context).hasMember(name, &id);
}

// Pushes the value of a successful call, or the Error of a failed one.
ScriptDispatchProxy::Outcome ScriptDispatchProxy::Finish(duk_context* context, const std::string& name,
                                                         HRESULT hr, const Variant& value)
{
    ScriptHeap& heap = ScriptHeap::Of(context);
    if (FAILED(hr)) {
        const std::string text = ScriptHostObject::FailureText(name, hr);
        const std::string scriptText = ScriptText::ToScript(text);
        duk_push_error_object_raw(context, DUK_ERR_ERROR, nullptr, 0, "%s", scriptText.c_str());
        if (text == heap.nestedFailure()) ScriptErrorText::MarkLocated(context, -1);
        return Outcome::Failed;
    }
    ScriptValueBridge(heap).push(value);
    return Outcome::Done;
}

// [target key receiver]. A name the object does not know is an expando; for
// toString and valueOf, failing that, the text of its default member.
duk_ret_t ScriptDispatchProxy::Get(duk_context* context)
{
    NormalizeKey(context);
    switch (ReadMember(context)) {
        case Outcome::Done:
            return 1;
        case Outcome::Failed:
            return duk_throw(context);
        case Outcome::NotAMember:
            break;
    }
    const bool found = PushExpandosAndKey(context, false) && duk_get_prop(context, -2);
    if (found || !(KeyIs(context, "toString") || KeyIs(context, "valueOf"))) {
        if (!found) duk_push_undefined(context);
        return 1;
    }
    PushHostFunction(context, DefaultText, 0, TargetHost(context));
    return 1;
}

// [target key value receiver]
duk_ret_t ScriptDispatchProxy::Set(duk_context* context)
{
    NormalizeKey(context);
    switch (WriteMember(context)) {
        case Outcome::Done:
            return 1;
        case Outcome::Failed:
            return duk_throw(context);
        case Outcome::NotAMember:
            break;
    }
    PushExpandosAndKey(context, true);
    duk_dup(context, 2);
    duk_put_prop(context, -3);
    duk_push_true(context);
    return 1;
}

// [target key]
duk_ret_t ScriptDispatchProxy::Has(duk_context* context)
{
    NormalizeKey(context);
    const bool hasExpando = PushExpandosAndKey(context, false) && duk_has_prop(context, -2);
    duk_push_boolean(context, hasExpando || IsMember(context));
    return 1;
}

// [target key]: only expandos can be deleted.
duk_ret_t ScriptDispatchProxy::DeleteProperty(duk_context* context)
{
    NormalizeKey(context);
    if (PushExpandosAndKey(context, false)) duk_del_prop(context, -2);
    duk_push_true(context);
    return 1;
}

duk_ret_t ScriptDispatchProxy::Apply(duk_context* context)
{
    return InvokeDefault(context) == Outcome::Done ? 1 : duk_throw(context);
}

duk_ret_t ScriptDispatchProxy::CallMethod(duk_context* context)
{
    return InvokeMethod(context) == Outcome::Done ? 1 : duk_throw(context);
}

duk_ret_t ScriptDispatchProxy::RefuseConstruction(duk_context* context)
{
    return duk_type_error(context, "a host object cannot be constructed");
}

duk_ret_t ScriptDispatchProxy::DefaultText(duk_context* context)
{
    PushDefaultText(context);
    return 1;
}

// [target key receiver]
ScriptDispatchProxy::Outcome ScriptDispatchProxy::ReadMember(duk_context* context)
{
    const auto hostPart = LiftMemoryLimit(context);
    ScriptHostObject& host = TargetHost(context);
    std::string name;
    DISPID id = DISPID_UNKNOWN;
    if (!MemberName(context, name) || !host.hasMember(name, &id)) return Outcome::NotAMember;
    Variant value;
    const HRESULT hr = host.invoke(id, DISPATCH_PROPERTYGET, {}, &value);
    if (hr != DISP_E_MEMBERNOTFOUND) return Finish(context, name, hr, value);
    PushMethod(context, host, id);
    return Outcome::Done;
}

// [target key value receiver]
ScriptDispatchProxy::Outcome ScriptDispatchProxy::WriteMember(duk_context* context)
{
    const auto hostPart = LiftMemoryLimit(context);
    ScriptHostObject& host = TargetHost(context);
    std::string name;
    DISPID id = DISPID_UNKNOWN;
    if (!MemberName(context, name) || !host.hasMember(name, &id)) return Outcome::NotAMember;
    const Variant value = ScriptValueBridge(ScriptHeap::Of(context)).toVariant(2);
    Variant ignored;
    return Finish(context, name, host.invoke(id, DISPATCH_PROPERTYPUT, {value}, &ignored), Variant(true));
}

// [target this arguments]
ScriptDispatchProxy::Outcome ScriptDispatchProxy::InvokeDefault(duk_context* context)
{
    const auto hostPart = LiftMemoryLimit(context);
    ScriptHostObject& host = TargetHost(context);
    const ScriptValueBridge bridge(ScriptHeap::Of(context));
    DispatchArguments arguments;
    const duk_size_t count = duk_get_length(context, 2);
    for (duk_size_t i = 0; i < count; ++i) {
        duk_get_prop_index(context, 2, static_cast<duk_uarridx_t>(i));
        arguments.push_back(bridge.toVariant(-1));
        duk_pop(context);
    }
    Variant result;
    const HRESULT hr = host.invoke(DISPID_VALUE, DISPATCH_METHOD, arguments, &result);
    return Finish(context, "default member", hr, result);
}

// [arguments…], on a function made by PushMethod.
ScriptDispatchProxy::Outcome ScriptDispatchProxy::InvokeMethod(duk_context* context)
{
    const auto hostPart = LiftMemoryLimit(context);
    const duk_idx_t count = duk_get_top(context);
    duk_push_current_function(context);
    ScriptHostObject& host = *HostPointer(context, -1, kOwnerKey);
    GetHidden(context, -1, kMemberIdKey);
    GetHidden(context, -2, kMemberNameKey);
    const DISPID id = duk_get_int(context, -2);
    const std::string name = ScriptText::FromScript(duk_get_string_default(context, -1, ""));
    duk_pop_3(context);
    Variant result;
    const HRESULT hr = host.invoke(id, DISPATCH_METHOD,
                                   ScriptValueBridge(ScriptHeap::Of(context)).toArguments(0, count), &result);
    return Finish(context, name, hr, result);
}

// The text of the object's default member, for toString and valueOf.
void ScriptDispatchProxy::PushDefaultText(duk_context* context)
{
    const auto hostPart = LiftMemoryLimit(context);
    duk_push_current_function(context);
    ScriptHostObject& host = *HostPointer(context, -1, kOwnerKey);
    duk_pop(context);
    Variant value;
    Variant text;
    const bool hasText = SUCCEEDED(host.invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {}, &value)) &&
                         SUCCEEDED(value.changeType(VT_BSTR, text));
    const std::string script = ScriptText::ToScript(hasText ? text.asString().view() : "[object]");
    duk_push_lstring(context, script.data(), script.size());
}
