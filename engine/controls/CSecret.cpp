/*
 * Registers the secret control under CLSID_Secret and gives it the standard control dispatch
 * members, with none of its own.
 */
#include "engine/controls/CSecret.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Secret, {}, &ServerObject<CSecret>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Secret); }
} registrar;

}  // namespace

const CSecret::Table& CSecret::Members()
{
    static const Table table(ControlMembers());
    return table;
}
