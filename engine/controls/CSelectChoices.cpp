#include "engine/controls/CSelectChoices.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"
#include "platform/com/IDispatch.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_SelectChoices, {}, &ServerObject<CSelectChoices>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SelectChoices); }
} registrar;

}  // namespace

const CSelectChoices::Table& CSelectChoices::Members()
{
    static const Table table(ControlMembers());
    return table;
}

// A renderer of the group that is an option group takes the caption as its
// label; without one the caption goes nowhere.
HRESULT CSelectChoices::SetCaption(const BStr& caption)
{
    ComPtr<IDispatch> group = ComPtr<IXFormsControlRender>(renderer()).query<IDispatch>();
    if (group) InvokeByName(group.get(), "label", DISPATCH_PROPERTYPUT, {Variant(caption)}, nullptr);
    return S_OK;
}

HRESULT CSelectChoices::IsLabelVisible(VARIANT_BOOL* visible)
{
    if (!visible) return E_POINTER;
    *visible = VARIANT_FALSE;
    return S_OK;
}
