/*
 * Registers the textarea class at load and gives it the shared control member table unchanged.
 */
#include "engine/controls/CTextArea.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_TextArea, {}, &ServerObject<CTextArea>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_TextArea); }
} registrar;

}  // namespace

const CTextArea::Table& CTextArea::Members()
{
    static const Table table(ControlMembers());
    return table;
}
