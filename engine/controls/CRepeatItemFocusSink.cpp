#include "engine/controls/CRepeatItemFocusSink.h"

#include "engine/controls/CRepeatItem.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLEventObj.h"

namespace {

// The member of an element's event interface that the browser calls for
// focus-in.
constexpr DISPID kOnFocusIn = 1048;

}  // namespace

HRESULT CRepeatItemFocusSink::Connect(IUnknown* itemElement)
{
    return subscription_.connect(itemElement, static_cast<IDispatch*>(this));
}

void CRepeatItemFocusSink::Disconnect()
{
    subscription_.disconnect();
    item_ = nullptr;
}

HRESULT CRepeatItemFocusSink::GetIDsOfNames(const std::string&, DISPID* id)
{
    if (!id) return E_POINTER;
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Every event of the item's element arrives here with the browser's event
// object; only focus-in matters.
HRESULT CRepeatItemFocusSink::Invoke(DISPID id, std::uint16_t, const DispatchArguments& arguments, Variant*)
{
    if (id != kOnFocusIn || !item_ || arguments.empty() || arguments[0].type() != VT_DISPATCH) return S_OK;
    ComPtr<IHTMLEventObj> event = ComPtr<IDispatch>(arguments[0].asDispatch()).query<IHTMLEventObj>();
    ComPtr<IHTMLElement> source;
    if (!event || FAILED(event->get_srcElement(source.put())) || !source) return S_OK;
    ComPtr<CRepeatItemFocusSink> keep(this);
    item_->OnFocusIn(source.get());
    return S_OK;
}
