#pragma once
#include <string>
#include <vector>

#include "host/page/CHTMLElement.h"
#include "platform/browser/IHTMLStyle.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
class StyleDeclarations;

// The style of an element as script and components set it: its inline
// style (the "style" attribute) or its runtime style (kept with the element
// and reported to the page's change log). Every property is reachable by
// name; numbers written to a size or position are pixels.
class CHTMLStyle final : public ComObject<DispatchObject<CHTMLStyle, IHTMLStyle>> {
public:
    enum class Kind { Inline, Runtime };

    CHTMLStyle(ComPtr<CHTMLElement> element, Kind kind) : element_(std::move(element)), kind_(kind) {}

    static const DispatchTable<CHTMLStyle>& Members();
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

    HRESULT getAttribute(const BStr& name, std::int32_t flags, Variant* value) override;
    HRESULT setAttribute(const BStr& name, const Variant& value, std::int32_t flags) override;
    HRESULT removeAttribute(const BStr& name, std::int32_t flags, VARIANT_BOOL* removed) override;
    HRESULT get_display(BStr* value) override;
    HRESULT put_display(const BStr& value) override;
    HRESULT get_visibility(BStr* value) override;
    HRESULT put_visibility(const BStr& value) override;
    HRESULT get_width(Variant* value) override;
    HRESULT put_width(const Variant& value) override;
    HRESULT get_height(Variant* value) override;
    HRESULT put_height(const Variant& value) override;
    HRESULT get_cssText(BStr* text) override;
    HRESULT put_cssText(const BStr& text) override;

private:
    static constexpr DISPID firstPropertyId = 0x10000;

    HRESULT read(StyleDeclarations& style) const;
    HRESULT write(const StyleDeclarations& style);
    HRESULT getProperty(const std::string& name, Variant* value);
    HRESULT setProperty(const std::string& name, const Variant& value);

    ComPtr<CHTMLElement> element_;
    Kind kind_;
    std::vector<std::string> propertyNames_;  // names met by GetIDsOfNames, by id
};
