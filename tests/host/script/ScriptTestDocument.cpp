/*
 * Gives the test document its dispatch members through a static table that maps DISPIDs and names
 * to lambdas. The table holds a default "echo" member, a read-write title, getElementById over the
 * elements vector, and refuse, which fails with error information. add creates elements that the
 * document owns, and elementById finds them by a linear scan.
 */
#include "tests/host/script/ScriptTestDocument.h"

#include "platform/com/ErrorInfo.h"

namespace {

std::string TextOf(const DispatchArguments& arguments)
{
    Variant text;
    // A missing argument, or one that does not convert to a string, gives empty text rather than
    // an error.
    if (arguments.empty() || FAILED(arguments[0].changeType(VT_BSTR, text))) return {};
    return text.asString().str();
}

}  // namespace

const DispatchTable<ScriptTestDocument>& ScriptTestDocument::Members()
{
    using Self = ScriptTestDocument;
    // This is a function-local static, built once on the first call and shared by every document.
    static const DispatchTable<Self> table{
        {DISPID_VALUE, "echo",
         [](Self&, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             *result = Variant("echo:" + TextOf(arguments));
             return S_OK;
         },
         DispatchMemberKind::Method},
        {1, "title",
         [](Self& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) {
             // Any flags without DISPATCH_PROPERTYPUT read the title, including a method call.
             if (flags & DISPATCH_PROPERTYPUT)
                 self.title = TextOf(arguments);
             else
                 *result = Variant(self.title);
             return S_OK;
         }},
        {2, "getElementById",
         [](Self& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             // A miss gives null with S_OK rather than an error code.
             ScriptTestElement* element = self.elementById(TextOf(arguments));
             *result = element ? Variant(ComPtr<IDispatch>(element)) : Variant::Null();
             return S_OK;
         },
         DispatchMemberKind::Method},
        {3, "refuse",
         [](Self&, std::uint16_t, const DispatchArguments&, Variant*) {
             return error_info::Fail(E_ACCESSDENIED, "the document refused");
         },
         DispatchMemberKind::Method},
    };
    return table;
}

ScriptTestElement* ScriptTestDocument::elementById(const std::string& id) const
{
    // The first match wins, so when two elements share an id, the earlier one added is returned.
    for (const ComPtr<ScriptTestElement>& element : elements)
        if (element->id == id) return element.get();
    return nullptr;
}

ScriptTestElement& ScriptTestDocument::add(std::string id, ComPtr<IDispatch> parent)
{
    elements.push_back(MakeObject<ScriptTestElement>(std::move(id), std::move(parent)));
    // The reference points to the heap object held by the ComPtr, not to the vector slot, so it
    // stays valid when later adds reallocate the vector.
    return *elements.back();
}
