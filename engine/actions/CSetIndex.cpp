/*
 * Performs setindex: looks up the index object of the repeat named by "repeat", evaluates "index"
 * in the parent evaluation context as a number and passes it, truncated, to that index object.
 */
#include "engine/actions/CSetIndex.h"

#include <cmath>
#include <limits>

#include "common/ServerObject.h"
#include "engine/controls/IXFormsIndex.h"
#include "engine/framework/XFormsExceptions.h"
#include "engine/model/IXFormsModel.h"
#include "platform/com/ClassTable.h"

namespace {

constexpr std::int32_t kNumberType = 1;

struct Registrar {
    Registrar() { class_table::Register(CLSID_SetIndex, {}, &ServerObject<CSetIndex>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_SetIndex); }
} registrar;

}  // namespace

HRESULT CSetIndex::Perform(IDOMEventObject*)
{
    const std::string repeatId = attribute("repeat").value_or("");
    ComPtr<IUnknown> expression = CompiledAttribute(compiledIndex_, "index", kNumberType);
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return S_OK;
    ComPtr<IXFormsIndex> index;
    owner->GetIndexObject(BStr(repeatId), index.put());
    // An unknown repeat raises a binding exception; this check comes before the "index"
    // expression, so it is raised even when that expression is missing.
    if (!index) {
        xforms_exceptions::RaiseXFormsException(contextSelf(), htmlElement(),
                                                xforms_exceptions::kBindingException, 1213, {repeatId});
        return S_OK;
    }
    if (!expression) return S_OK;
    ComPtr<IXFormsEvaluationContext> context;
    if (FAILED(GetParentEvaluationContext(context.put())) || !context) return S_OK;
    std::optional<Variant> value = EvaluateIn(context.get(), expression.get());
    Variant number;
    // A result that cannot become a double ends the action quietly.
    if (!value || FAILED(value->changeType(VT_R8, number))) return S_OK;
    // A value that is no number moves nothing; huge values stand for the
    // first or the last item.
    const double wanted = number.asDouble();
    if (std::isnan(wanted)) return S_OK;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // Clamping comes before truncation so the cast stays in range: 3.7 gives 3, -2.5 gives -2, and
    // 1e12 gives 2147483647.
    return index->SetIndexByIndex(static_cast<std::int32_t>(std::trunc(std::clamp(wanted, low, high))),
                                  VARIANT_TRUE);
}
