/*
 * Dispatches a text-like node through the shared node member table only, adding "data" as another
 * name for nodeValue.
 */
#include "host/page/CHTMLDOMTextNode.h"

HRESULT CHTMLDOMTextNode::GetIDsOfNames(const std::string& name, DISPID* id)
{
    // "data" gets nodeValue's id, so both names read and write the same value.
    if (name == "data") return NodeMembers().idOfName("nodeValue", id);
    return NodeMembers().idOfName(name, id);
}

HRESULT CHTMLDOMTextNode::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                                 Variant* result)
{
    Variant ignored;
    // A caller that wants no result still gets a variant to write into.
    return NodeMembers().invoke(*this, id, flags, arguments, result ? result : &ignored);
}
