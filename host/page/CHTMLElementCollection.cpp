#include "page/CHTMLElementCollection.h"

#include <charconv>

#include "platform/com/AsciiCase.h"
#include "platform/browser/IHTMLElement.h"

namespace {

std::string NameOrId(IDispatch* item, const char* attribute)
{
    ComPtr<IHTMLElement> element = ComPtr<IDispatch>(item).query<IHTMLElement>();
    if (!element) return {};
    Variant value;
    element->getAttribute(BStr(attribute), 0, &value);
    return value.type() == VT_BSTR ? value.asString().str() : std::string();
}

bool ParseIndex(const std::string& text, std::int32_t& index)
{
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, index);
    return error == std::errc() && last == end && index >= 0;
}

}  // namespace

const DispatchTable<CHTMLElementCollection>& CHTMLElementCollection::Members()
{
    using Self = CHTMLElementCollection;
    // Without an index or name: nothing found.
    static const DispatchTable<Self> table{
        {DISPID_VALUE, "item", dispatch::Method(&Self::item, {Variant()})},
        {1, "length", dispatch::Getter(&Self::get_length)},
        {2, "tags", dispatch::Method(&Self::tags, {Variant()})},
    };
    return table;
}

// Script reads items as collection[3] or collection.someId: numbers become
// ids from firstIndexId; names resolve to the first item with that id or name.
HRESULT CHTMLElementCollection::GetIDsOfNames(const std::string& name, DISPID* id)
{
    if (SUCCEEDED(Members().idOfName(name, id))) return S_OK;
    std::int32_t index = 0;
    if (ParseIndex(name, index)) {
        *id = firstIndexId + index;
        return S_OK;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (NameOrId(items_[i].get(), "id") == name || NameOrId(items_[i].get(), "name") == name) {
            *id = firstIndexId + static_cast<DISPID>(i);
            return S_OK;
        }
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CHTMLElementCollection::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                                       Variant* result)
{
    if (id < firstIndexId) return Members().invoke(*this, id, flags, arguments, result);
    const std::size_t index = static_cast<std::size_t>(id - firstIndexId);
    *result = index < items_.size() ? Variant(items_[index]) : Variant();
    return S_OK;
}

HRESULT CHTMLElementCollection::get_length(std::int32_t* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<std::int32_t>(items_.size());
    return S_OK;
}

HRESULT CHTMLElementCollection::item(const Variant& index, IDispatch** element)
{
    if (!element) return E_POINTER;
    *element = nullptr;
    Variant number;
    if (index.type() != VT_BSTR && SUCCEEDED(index.changeType(VT_I4, number))) {
        const std::int32_t position = number.asInt();
        if (position < 0 || static_cast<std::size_t>(position) >= items_.size()) return S_FALSE;
        *element = ComPtr<IDispatch>(items_[static_cast<std::size_t>(position)]).detach();
        return S_OK;
    }
    if (index.type() != VT_BSTR) return E_INVALIDARG;
    *element = itemNamed(index.asString().str()).detach();
    return *element ? S_OK : S_FALSE;
}

HRESULT CHTMLElementCollection::tags(const Variant& tagName, IDispatch** collection)
{
    if (!collection) return E_POINTER;
    Variant name;
    if (HRESULT hr = tagName.changeType(VT_BSTR, name); FAILED(hr)) return hr;
    std::vector<ComPtr<IDispatch>> matching;
    for (const ComPtr<IDispatch>& item : items_) {
        ComPtr<IHTMLElement> element = item.query<IHTMLElement>();
        BStr itemName;
        if (element && SUCCEEDED(element->get_tagName(&itemName)) &&
            AsciiCase::equalIgnoringCase(itemName.str(), name.asString().str()))
            matching.push_back(item);
    }
    *collection = ComPtr<IDispatch>(MakeObject<CHTMLElementCollection>(std::move(matching))).detach();
    return S_OK;
}

ComPtr<IDispatch> CHTMLElementCollection::itemNamed(const std::string& name) const
{
    for (const ComPtr<IDispatch>& item : items_)
        if (NameOrId(item.get(), "id") == name || NameOrId(item.get(), "name") == name) return item;
    return nullptr;
}
