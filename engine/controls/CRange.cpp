/*
 * Registers the range class for the module's lifetime and gives it the control members common to
 * every control.
 */
#include "engine/controls/CRange.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Range, {}, &ServerObject<CRange>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Range); }
} registrar;

}  // namespace

const CRange::Table& CRange::Members()
{
    static const Table table(ControlMembers());
    return table;
}
