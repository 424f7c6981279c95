/*
 * Registers the input class for the module's lifetime and gives it the control members common to
 * every control.
 */
#include "engine/controls/CInput.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Input, {}, &ServerObject<CInput>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Input); }
} registrar;

}  // namespace

const CInput::Table& CInput::Members()
{
    static const Table table(ControlMembers());
    return table;
}
