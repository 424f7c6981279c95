/*
 * Builds a node list's dispatch table: item at DISPID_VALUE as the default member, and a read-only
 * length.
 */
#include "tests/host/script/ScriptTestList.h"

const DispatchTable<ScriptTestList>& ScriptTestList::Members()
{
    using Self = ScriptTestList;
    static const DispatchTable<Self> table{
        {DISPID_VALUE, "item",
         [](Self& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             Variant index;
             if (arguments.size() != 1 || FAILED(arguments[0].changeType(VT_I4, index)))
                 return DISP_E_TYPEMISMATCH;
             // An out-of-range index gives null with S_OK rather than an error. For example, with
             // three items, item(3) and item(-1) both return null.
             if (index.asInt() < 0 || static_cast<std::size_t>(index.asInt()) >= self.items.size()) {
                 *result = Variant::Null();
                 return S_OK;
             }
             *result = Variant(self.items[index.asInt()]);
             return S_OK;
         },
         DispatchMemberKind::Method},
        {1, "length",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = Variant(static_cast<std::int32_t>(self.items.size()));
             return S_OK;
         }},
    };
    return table;
}
