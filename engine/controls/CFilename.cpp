/*
 * Registers the filename class for the module's lifetime; its script table holds only the context
 * element's members, with no control entries.
 */
#include "engine/controls/CFilename.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_Filename, {}, &ServerObject<CFilename>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_Filename); }
} registrar;

}  // namespace

const CFilename::Table& CFilename::Members()
{
    static const Table table(ElementMembers());
    return table;
}
