/*
 * Registers CAlert with the class table under CLSID_Alert while the module is loaded, and builds
 * its member table once from ElementMembers.
 */
#include "engine/controls/CAlert.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Alert, {}, &ServerObject<CAlert>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Alert); }
} registrar;

}  // namespace

const CAlert::Table& CAlert::Members()
{
    static const Table table(ElementMembers());
    return table;
}
