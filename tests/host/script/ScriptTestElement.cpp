/*
 * Builds the test element's dispatch table. The three text properties share TextProperty, which
 * reads the member named by its template argument, or writes it on a put. relevant stores any
 * Variant as given, parentNode is read-only and is null without a parent, and setActive counts its
 * calls.
 */
#include "tests/host/script/ScriptTestElement.h"

namespace {

using Self = ScriptTestElement;

// A text property: read, or written with one argument.
template <std::string Self::*field>
HRESULT TextProperty(Self& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result)
{
    if (flags & DISPATCH_PROPERTYPUT) {
        Variant text;
        // A put with no arguments, several arguments, or one that does not convert to a string is
        // refused with DISP_E_TYPEMISMATCH, and the field keeps its value.
        if (arguments.size() != 1 || FAILED(arguments[0].changeType(VT_BSTR, text)))
            return DISP_E_TYPEMISMATCH;
        self.*field = text.asString().str();
        return S_OK;
    }
    *result = Variant(self.*field);
    return S_OK;
}

}  // namespace

const DispatchTable<ScriptTestElement>& ScriptTestElement::Members()
{
    static const DispatchTable<Self> table{
        {1, "id", TextProperty<&Self::id>},
        {2, "innerHTML", TextProperty<&Self::innerHTML>},
        {3, "className", TextProperty<&Self::className>},
        {4, "relevant",
         [](Self& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) {
             // The value is stored without conversion, so script reads back the same type it
             // wrote.
             if (flags & DISPATCH_PROPERTYPUT)
                 self.relevant = arguments.at(0);
             else
                 *result = self.relevant;
             return S_OK;
         }},
        {5, "parentNode",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = self.parentNode ? Variant(self.parentNode) : Variant::Null();
             return S_OK;
         }},
        {6, "setActive",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant*) {
             ++self.activations;
             return S_OK;
         },
         DispatchMemberKind::Method},
    };
    return table;
}
