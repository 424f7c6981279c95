/*
 * Backs the global scope with a window that has fixed members from a static table, and also
 * answers to each element of its document by the element's id. GetIDsOfNames tries the table
 * first, then gives the element at position i the id firstElementId + i. Invoke sends ids below
 * firstElementId to the table and turns the others back into an index. An element id names a
 * position in the elements vector, not the element itself.
 */
#include "tests/host/script/ScriptTestWindow.h"

const DispatchTable<ScriptTestWindow>& ScriptTestWindow::Members()
{
    using Self = ScriptTestWindow;
    static const DispatchTable<Self> table{
        {1, "document",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = Variant(ComPtr<IDispatch>(self.document));
             return S_OK;
         }},
        {2, "event",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = self.event;
             return S_OK;
         }},
        {3, "value",
         [](Self& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) {
             if (flags & DISPATCH_PROPERTYPUT)
                 self.value = arguments.at(0);
             else
                 *result = self.value;
             return S_OK;
         }},
        {4, "alert",
         [](Self& self, std::uint16_t, const DispatchArguments& arguments, Variant*) {
             Variant text;
             if (arguments.size() != 1 || FAILED(arguments[0].changeType(VT_BSTR, text)))
                 return DISP_E_TYPEMISMATCH;
             self.log.push_back(text.asString().str());
             return S_OK;
         },
         DispatchMemberKind::Method},
        {5, "keep",
         [](Self& self, std::uint16_t, const DispatchArguments& arguments, Variant*) {
             if (arguments.size() != 1 || arguments[0].type() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
             // keep holds a reference to the callback in callbacks, so the callback outlives the
             // call.
             self.callbacks.emplace_back(arguments[0].asDispatch());
             return S_OK;
         },
         DispatchMemberKind::Method},
        {6, "call",
         [](Self&, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             if (arguments.empty() || arguments[0].type() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
             // rest leaves out the callback itself. call(f, 1, 2) invokes f with (1, 2) and hands
             // back f's result and HRESULT unchanged.
             const DispatchArguments rest(arguments.begin() + 1, arguments.end());
             return arguments[0].asDispatch()->Invoke(DISPID_VALUE, DISPATCH_METHOD, rest, result);
         },
         DispatchMemberKind::Method},
        {7, "hook",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant*) {
             // When onHook is not set, hook does nothing and still succeeds.
             if (self.onHook) self.onHook();
             return S_OK;
         },
         DispatchMemberKind::Method},
        {8, "window",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = Variant(ComPtr<IDispatch>(&self));
             return S_OK;
         }},
    };
    return table;
}

HRESULT ScriptTestWindow::GetIDsOfNames(const std::string& name, DISPID* id)
{
    // Table names win, so an element whose id is "document" or "value" is not reachable through
    // the window.
    if (SUCCEEDED(Members().idOfName(name, id))) return S_OK;
    for (std::size_t i = 0; i < document->elements.size(); ++i) {
        if (document->elements[i]->id == name) {
            *id = firstElementId + static_cast<DISPID>(i);
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT ScriptTestWindow::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                                 Variant* result)
{
    // Every table DISPID is below firstElementId.
    if (id < firstElementId) return Members().invoke(*this, id, flags, arguments, result);
    const std::size_t index = static_cast<std::size_t>(id - firstElementId);
    // Elements can only be read through the window. A put or method call on an element id fails,
    // and so does an id past the end; with 500 elements, id 1500 is index 500.
    if (index >= document->elements.size() || (flags & DISPATCH_PROPERTYGET) == 0)
        return DISP_E_MEMBERNOTFOUND;
    *result = Variant(ComPtr<IDispatch>(document->elements[index]));
    return S_OK;
}
