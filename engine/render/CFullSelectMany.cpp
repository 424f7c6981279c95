/*
 * Registers the check-box list renderer; every accepted click rebuilds the whole selection from
 * the ticked boxes.
 */
#include "engine/render/CFullSelectMany.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsSelectMany.h"
#include "engine/render/SelectRenderItems.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_FullSelectMany, {}, &ServerObject<CFullSelectMany>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_FullSelectMany); }
} registrar;

}  // namespace

void CFullSelectMany::Clicked(IXFormsControl* control, const std::string&, IHTMLElement*)
{
    ComPtr<IXFormsSelectMany> select = ComPtr<IXFormsControl>(control).query<IXFormsSelectMany>();
    if (!select) return;
    std::vector<Variant> items;
    for (const ComPtr<IHTMLElement>& item : select_render_items::ItemsOf(OwningElement().get())) {
        // create is false, so no button is made during a click, and items without a label are
        // skipped.
        ComPtr<IHTMLElement> box = ButtonOf(item.get(), false);
        if (box && IsChecked(box.get())) items.emplace_back(item.query<IDispatch>());
    }
    // All ticked items go in one array that replaces the selection; none ticked sends an empty
    // array.
    select->selectItems(Variant::Array(std::move(items)));
}
