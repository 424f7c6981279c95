#include "engine/controls/CRepeatItemFocusSink.h"

#include "engine/controls/CRepeatItem.h"
#include "platform/browser/IHTMLElement.h"

namespace {

// The member of an element's event interface that the browser calls for
// focus-in.
constexpr DISPID kOnFocusIn = 1048;

}  // namespace

// Every event of the item's element arrives here with the browser's event
// object; only focus-in matters.
HRESULT CRepeatItemFocusSink::Invoke(DISPID id, std::uint16_t, const DispatchArguments& arguments, Variant*)
{
    if (id != kOnFocusIn || !owner()) return S_OK;
    ComPtr<IHTMLEventObj> event = EventOf(arguments);
    ComPtr<IHTMLElement> source;
    if (!event || FAILED(event->get_srcElement(source.put())) || !source) return S_OK;
    ComPtr<CRepeatItemFocusSink> keep(this);
    owner()->OnFocusIn(source.get());
    return S_OK;
}
