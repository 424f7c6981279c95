/*
 * Registers the single-choice list-box renderer and makes the first chosen option's item the
 * control's selection.
 */
#include "engine/render/CCompactSelectOne.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsSelectItem.h"
#include "engine/controls/IXFormsSelectOne.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_CompactSelectOne, {}, &ServerObject<CCompactSelectOne>::Create);
    }
    ~Registrar() { class_table::Unregister(CLSID_CompactSelectOne); }
} registrar;

}  // namespace

// The first chosen option counts; a list with none chosen writes nothing.
void CCompactSelectOne::Choose(const std::vector<ComPtr<IHTMLElement>>& chosen)
{
    ComPtr<IXFormsSelectOne> control = OwningControl().query<IXFormsSelectOne>();
    // With nothing chosen the value is left as it was.
    if (!control || chosen.empty()) return;
    // Only the front element is used; any later chosen ones are ignored.
    ComPtr<IXFormsSelectItem> item = chosen.front().query<IXFormsSelectItem>();
    control->selectItem(item.get());
}
