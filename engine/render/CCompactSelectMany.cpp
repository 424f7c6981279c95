/*
 * Registers the multi-choice list-box renderer and turns the chosen options into the control's
 * selection in one call.
 */
#include "engine/render/CCompactSelectMany.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsSelectMany.h"
#include "platform/com/ClassTable.h"
#include "platform/com/Variant.h"

namespace {

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_CompactSelectMany, {}, &ServerObject<CCompactSelectMany>::Create);
    }
    ~Registrar() { class_table::Unregister(CLSID_CompactSelectMany); }
} registrar;

}  // namespace

void CCompactSelectMany::Choose(const std::vector<ComPtr<IHTMLElement>>& chosen)
{
    ComPtr<IXFormsSelectMany> control = OwningControl().query<IXFormsSelectMany>();
    if (!control) return;
    std::vector<Variant> items;
    // Each chosen element is passed as its dispatch interface inside one array.
    for (const ComPtr<IHTMLElement>& item : chosen) items.emplace_back(item.query<IDispatch>());
    // An empty chosen list sends an empty array, so the selection is replaced by none.
    control->selectItems(Variant::Array(std::move(items)));
}
