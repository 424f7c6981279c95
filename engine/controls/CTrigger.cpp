/*
 * Registers the trigger class with the shared control members. IsLabelVisible answers false, so a
 * child label hides itself and passes its text to SetCaption, which discards it here.
 */
#include "engine/controls/CTrigger.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Trigger, {}, &ServerObject<CTrigger>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Trigger); }
} registrar;

}  // namespace

const CTrigger::Table& CTrigger::Members()
{
    static const Table table(ControlMembers());
    return table;
}

HRESULT CTrigger::IsLabelVisible(VARIANT_BOOL* visible)
{
    if (!visible) return E_POINTER;
    *visible = VARIANT_FALSE;
    return S_OK;
}
