/*
 * Wraps a host IDispatch so script can reach it. It looks up member ids through IDispatchEx when
 * the object offers one, and otherwise through GetIDsOfNames. It invokes members after clearing
 * old error information, and builds the text of a failed call. keepInSlot ties the record to the
 * object's slot, and the destructor empties that slot.
 */
#include "host/script/ScriptHostObject.h"

#include <cstdio>

#include "host/script/IScriptObjectSlot.h"
#include "platform/com/ErrorInfo.h"

ScriptHostObject::ScriptHostObject(ComPtr<IDispatch> object)
    : object_(std::move(object)), objectEx_(object_.query<IDispatchEx>())
{
}

ScriptHostObject::~ScriptHostObject()
{
    // slot_ is set only when keepInSlot's fill succeeded, so a record never kept in a slot leaves
    // every slot alone.
    if (slot_) slot_->empty(*this);
}

void ScriptHostObject::keepInSlot(const ScriptHeap& heap, const IUnknown* identity, ScriptObjectSlot& slot)
{
    // The slot is remembered only when fill accepts the object, so the destructor empties only a
    // slot this record filled.
    if (slot.fill(heap, *this, identity, scriptObject_)) slot_ = &slot;
}

bool ScriptHostObject::hasMember(const std::string& name, DISPID* id) const
{
    const HRESULT hr =
        objectEx_ ? objectEx_->GetDispID(name, fdexNameCaseSensitive, id) : object_->GetIDsOfNames(name, id);
    return SUCCEEDED(hr);
}

HRESULT ScriptHostObject::invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                                 Variant* result) const
{
    // Cleared first so that FailureText, called after a failed Invoke, takes only the information
    // this call left.
    error_info::Clear();
    return object_->Invoke(id, flags, arguments, result);
}

std::string ScriptHostObject::FailureText(const std::string& name, HRESULT code)
{
    std::string text = error_info::Take();
    if (!text.empty()) return text;
    char hex[16];
    // Eight hex digits and the terminator fit the buffer; code 0x80004005 gives "'name' failed
    // with error 0x80004005".
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(code));
    return "'" + name + "' failed with error 0x" + hex;
}
