/*
 * Registers the copy element and exposes its bound node as copyNode, which the selection control
 * reads when the item is chosen.
 */
#include "engine/controls/CSelectCopy.h"

#include "common/ServerObject.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_SelectCopy, {}, &ServerObject<CSelectCopy>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SelectCopy); }
} registrar;

}  // namespace

const CSelectCopy::Table& CSelectCopy::Members()
{
    static const Table table(ControlMembers());
    return table;
}

HRESULT CSelectCopy::get_copyNode(IDispatch** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    // Without a context node, or with one that lacks IDispatch, copyNode stays null and the call
    // still succeeds.
    if (IUnknown* bound = contextNode()) *node = ComPtr<IUnknown>(bound).query<IDispatch>().detach();
    return S_OK;
}
