#pragma once
#include <vector>

#include "platform/browser/IHTMLElementCollection.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

// A list of the page's nodes taken when it was asked for (all, children,
// childNodes, getElementsByTagName). Script reaches items by index, by id or
// name, and through length.
class CHTMLElementCollection final
    : public ComObject<DispatchObject<CHTMLElementCollection, IHTMLElementCollection>> {
public:
    explicit CHTMLElementCollection(std::vector<ComPtr<IDispatch>> items) : items_(std::move(items)) {}

    static const DispatchTable<CHTMLElementCollection>& Members();
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

    HRESULT get_length(std::int32_t* length) override;
    HRESULT item(const Variant& index, IDispatch** element) override;
    HRESULT tags(const Variant& tagName, IDispatch** collection) override;

private:
    static constexpr DISPID firstIndexId = 0x10000;

    ComPtr<IDispatch> itemNamed(const std::string& name) const;

    std::vector<ComPtr<IDispatch>> items_;
};
