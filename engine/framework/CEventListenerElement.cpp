/*
 * A static object registers the listener element's class for the program's lifetime, under a prog
 * id with ".1" appended and under the plain one. PerformAction returns E_NOTIMPL. XML Events
 * attributes are read as plain attributes.
 */
#include "engine/framework/CEventListenerElement.h"

#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_EventListenerElement,
                              {std::string(kEventListenerElementProgId) + ".1", kEventListenerElementProgId},
                              class_table::CreatorOf<CEventListenerElement>());
    }
    ~Registrar() { class_table::Unregister(CLSID_EventListenerElement); }
} registrar;

}  // namespace

const CEventListenerElement::Table& CEventListenerElement::Members()
{
    static const Table table(ElementMembers());
    return table;
}

HRESULT CEventListenerElement::PerformAction(IDOMEventObject*)
{
    return E_NOTIMPL;
}

std::optional<std::string> CEventListenerElement::xmlEventsAttribute(std::string_view localName) const
{
    return attribute(localName);
}
