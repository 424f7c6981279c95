#pragma once
#include <string>

#include "duktape.h"
#include "platform/com/IDispatch.h"

class ScriptHeap;
class ScriptHostObject;

// The script object that stands for a host object: a Proxy whose traps reach
// the object by name. Reading a member invokes it as a property get; a member
// that answers DISP_E_MEMBERNOTFOUND to that is a method, and reads as a
// function that invokes it as a method. Writing a member the object knows
// invokes a property put; any other name is kept as an expando on the script
// object. Calling the script object invokes the host object's default member
// (DISPID_VALUE). A failed invoke throws an Error with the error information
// of the call. The same host object, by identity, is the same script object
// every time. As its target is a function (so that it can be called), typeof
// gives "function" for it.
class ScriptDispatchProxy {
public:
    static void Push(ScriptHeap& heap, IDispatch* object);
    // The host object behind the script object at index, or null when the
    // value is something else.
    static ScriptHostObject* HostObjectOf(duk_context* context, duk_idx_t index);
    // Makes the script object at index keep its expandos in the global
    // object: for the window, whose expandos are the script globals
    // (window.x and x are the same variable).
    static void KeepExpandosAsGlobals(duk_context* context, duk_idx_t index);

private:
    // What a trap's host part found.
    enum class Outcome { Done, Failed, NotAMember };

    static void Create(ScriptHeap& heap, ScriptHostObject& host);
    static void PushHandler(duk_context* context);
    static void PushMethod(duk_context* context, ScriptHostObject& host, DISPID id);
    static bool MemberName(duk_context* context, std::string& name);
    static bool IsMember(duk_context* context);
    static Outcome Finish(duk_context* context, const std::string& name, HRESULT hr, const Variant& value);

    // The proxy traps and the functions they hand out. The host part of each
    // runs in a function of its own (ReadMember…), in which host objects
    // live; the trap throws, or touches expandos (which may run getters that
    // throw), only after that part has returned, as a throw unwinds without
    // running destructors.
    static duk_ret_t Get(duk_context* context);
    static duk_ret_t Set(duk_context* context);
    static duk_ret_t Has(duk_context* context);
    static duk_ret_t DeleteProperty(duk_context* context);
    static duk_ret_t Apply(duk_context* context);
    static duk_ret_t CallMethod(duk_context* context);
    static duk_ret_t DefaultText(duk_context* context);
    static duk_ret_t RefuseConstruction(duk_context* context);

    static Outcome ReadMember(duk_context* context);
    static Outcome WriteMember(duk_context* context);
    static Outcome InvokeDefault(duk_context* context);
    static Outcome InvokeMethod(duk_context* context);
    static void PushDefaultText(duk_context* context);
};
