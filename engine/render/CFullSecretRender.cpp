/*
 * Registers the password-field renderer; it keeps all of the text field's behaviour and changes
 * only its markup.
 */
#include "engine/render/CFullSecretRender.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_FullSecretRender, {}, &ServerObject<CFullSecretRender>::Create);
    }
    ~Registrar() { class_table::Unregister(CLSID_FullSecretRender); }
} registrar;

}  // namespace

const char* CFullSecretRender::WidgetHtml() const
{
    // The base FireInit reads this through WidgetHtml.
    return "<input type='password'/>";
}
