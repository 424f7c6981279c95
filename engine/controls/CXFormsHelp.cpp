/*
 * Registers the help element's class at load. It uses the shared control member table and adds no
 * behaviour of its own.
 */
#include "engine/controls/CXFormsHelp.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_XFormsHelp, {}, &ServerObject<CXFormsHelp>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_XFormsHelp); }
} registrar;

}  // namespace

const CXFormsHelp::Table& CXFormsHelp::Members()
{
    static const Table table(ControlMembers());
    return table;
}
