#include "engine/controls/CSelectValue.h"

#include "common/ServerObject.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_SelectValue, {}, &ServerObject<CSelectValue>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SelectValue); }
} registrar;

}  // namespace

const CSelectValue::Table& CSelectValue::Members()
{
    static const Table table(ElementMembers());
    return table;
}

// Nothing can be read before the element is ready.
HRESULT CSelectValue::getValue(Variant* value)
{
    if (!value) return E_POINTER;
    if (!isReady()) return E_FAIL;
    if (isBound()) return GetValue(value);
    BStr text;
    if (!htmlElement() || FAILED(htmlElement()->get_innerText(&text))) return E_FAIL;
    *value = Variant(text);
    return S_OK;
}

// An unbound value shows text the model does not track, so its control is
// told about every change below it.
HRESULT CSelectValue::get_descendentDependent(VARIANT_BOOL* dependent)
{
    if (!dependent) return E_POINTER;
    *dependent = ToVariantBool(!isBound());
    return S_OK;
}
