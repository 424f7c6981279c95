/*
 * Registers the mediatype class for the module's lifetime; its script table holds only the context
 * element's members, with no control entries.
 */
#include "engine/controls/CMediatype.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Mediatype, {}, &ServerObject<CMediatype>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Mediatype); }
} registrar;

}  // namespace

const CMediatype::Table& CMediatype::Members()
{
    static const Table table(ElementMembers());
    return table;
}
