#include "page/HtmlElementMembers.h"

#include "dom/DomElement.h"
#include "events/EventTargetMembers.h"
#include "page/CHTMLElement.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/browser/IHTMLStyle.h"
#include "platform/com/DispatchArguments.h"

namespace html_element_members {

namespace {

using Self = CHTMLElement;
using MemberTable = DispatchTable<Self>;
using Arguments = DispatchArguments;
constexpr DispatchMemberKind method = DispatchMemberKind::Method;

Variant ObjectResult(IDispatch* object)
{
    return object ? Variant(ComPtr<IDispatch>(object)) : Variant::Null();
}

MemberTable::Handler Text(HRESULT (Self::*get)(BStr*), HRESULT (Self::*put)(const BStr&) = nullptr)
{
    return [get, put](Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result) {
        if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty()) {
            if (!put) return DISP_E_MEMBERNOTFOUND;
            BStr text;
            if (HRESULT hr = dispatch_arguments::Text(arguments, 0, text); FAILED(hr)) return hr;
            return (self.*put)(text);
        }
        BStr text;
        HRESULT hr = (self.*get)(&text);
        *result = Variant(std::move(text));
        return hr;
    };
}

MemberTable::Handler Number(HRESULT (Self::*get)(std::int32_t*))
{
    return [get](Self& self, std::uint16_t, const Arguments&, Variant* result) {
        std::int32_t value = 0;
        HRESULT hr = (self.*get)(&value);
        *result = Variant(value);
        return hr;
    };
}

template <class Interface>
MemberTable::Handler Object(HRESULT (Self::*get)(Interface**))
{
    return [get](Self& self, std::uint16_t, const Arguments&, Variant* result) {
        ComPtr<Interface> object;
        HRESULT hr = (self.*get)(object.put());
        *result = ObjectResult(object.get());
        return FAILED(hr) ? hr : S_OK;
    };
}

MemberTable::Handler Call(HRESULT (Self::*call)())
{
    return [call](Self& self, std::uint16_t, const Arguments&, Variant*) { return (self.*call)(); };
}

HRESULT InsertAdjacentHTML(Self& self, std::uint16_t, const Arguments& arguments, Variant*)
{
    BStr where, html;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, where); FAILED(hr)) return hr;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 1, html); FAILED(hr)) return hr;
    return self.insertAdjacentHTML(where, html);
}

HRESULT GetAttribute(Self& self, std::uint16_t, const Arguments& arguments, Variant* result)
{
    BStr name;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, name); FAILED(hr)) return hr;
    return self.getAttribute(name, 0, result);
}

HRESULT SetAttribute(Self& self, std::uint16_t, const Arguments& arguments, Variant*)
{
    BStr name;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, name); FAILED(hr)) return hr;
    return self.setAttribute(name, arguments.size() > 1 ? arguments[1] : Variant(""), 0);
}

HRESULT RemoveAttribute(Self& self, std::uint16_t, const Arguments& arguments, Variant* result)
{
    BStr name;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, name); FAILED(hr)) return hr;
    VARIANT_BOOL removed = VARIANT_FALSE;
    HRESULT hr = self.removeAttribute(name, 0, &removed);
    *result = Variant(removed != VARIANT_FALSE);
    return hr;
}

HRESULT AddBehavior(Self& self, std::uint16_t, const Arguments& arguments, Variant* result)
{
    BStr url;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, url); FAILED(hr)) return hr;
    std::int32_t cookie = 0;
    HRESULT hr = self.addBehavior(url, arguments.size() > 1 ? &arguments[1] : nullptr, &cookie);
    *result = Variant(cookie);
    return hr;
}

HRESULT RemoveBehavior(Self& self, std::uint16_t, const Arguments& arguments, Variant* result)
{
    if (arguments.empty()) return DISP_E_BADPARAMCOUNT;
    Variant cookie;
    if (HRESULT hr = arguments[0].changeType(VT_I4, cookie); FAILED(hr)) return hr;
    VARIANT_BOOL removed = VARIANT_FALSE;
    HRESULT hr = self.removeBehavior(cookie.asInt(), &removed);
    *result = Variant(removed != VARIANT_FALSE);
    return hr;
}

HRESULT SetExpression(Self& self, std::uint16_t, const Arguments& arguments, Variant*)
{
    BStr property, expression, language;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, property); FAILED(hr)) return hr;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 1, expression); FAILED(hr)) return hr;
    return self.setExpression(property, expression, language);
}

HRESULT FireEvent(Self& self, std::uint16_t, const Arguments& arguments, Variant* result)
{
    BStr event;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, event); FAILED(hr)) return hr;
    VARIANT_BOOL notCancelled = VARIANT_TRUE;
    HRESULT hr = self.fireEvent(event, arguments.size() > 1 ? &arguments[1] : nullptr, &notCancelled);
    *result = Variant(notCancelled != VARIANT_FALSE);
    return hr;
}

HRESULT Disabled(Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result)
{
    if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty()) {
        Variant disabled;
        if (HRESULT hr = arguments[0].changeType(VT_BOOL, disabled); FAILED(hr)) return hr;
        return self.put_disabled(disabled.asVariantBool());
    }
    VARIANT_BOOL disabled = VARIANT_FALSE;
    HRESULT hr = self.get_disabled(&disabled);
    *result = Variant(disabled != VARIANT_FALSE);
    return hr;
}

HRESULT GetElementsByTagName(Self& self, std::uint16_t, const Arguments& arguments, Variant* result)
{
    BStr name;
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, name); FAILED(hr)) return hr;
    ComPtr<IHTMLElementCollection> matching;
    HRESULT hr = self.getElementsByTagName(name, matching.put());
    *result = Variant(ComPtr<IDispatch>(matching));
    return hr;
}

}  // namespace

const DispatchTable<CHTMLElement>& Table()
{
    static const MemberTable table{
        {1, "tagName", Text(&Self::get_tagName)},
        {2, "id", Text(&Self::get_id, &Self::put_id)},
        {3, "className", Text(&Self::get_className, &Self::put_className)},
        {4, "title", Text(&Self::get_title, &Self::put_title)},
        {5, "parentElement", Object(&Self::get_parentElement)},
        {6, "document", Object(&Self::get_document)},
        {7, "style", Object(&Self::get_style)},
        {8, "innerHTML", Text(&Self::get_innerHTML, &Self::put_innerHTML)},
        {9, "innerText", Text(&Self::get_innerText, &Self::put_innerText)},
        {10, "outerHTML", Text(&Self::get_outerHTML, &Self::put_outerHTML)},
        {11, "insertAdjacentHTML", InsertAdjacentHTML, method},
        {12, "getAttribute", GetAttribute, method},
        {13, "setAttribute", SetAttribute, method},
        {14, "removeAttribute", RemoveAttribute, method},
        {15, "all", Object(&Self::get_all)},
        {16, "children", Object(&Self::get_children)},
        {17, "sourceIndex", Number(&Self::get_sourceIndex)},
        {18, "offsetLeft", Number(&Self::get_offsetLeft)},
        {19, "offsetTop", Number(&Self::get_offsetTop)},
        {20, "offsetWidth", Number(&Self::get_offsetWidth)},
        {21, "offsetHeight", Number(&Self::get_offsetHeight)},
        {22, "click", Call(&Self::click), method},
        {23, "addBehavior", AddBehavior, method},
        {24, "removeBehavior", RemoveBehavior, method},
        {25, "readyStateValue", Number(&Self::get_readyStateValue)},
        {26, "runtimeStyle", Object(&Self::get_runtimeStyle)},
        {27, "setExpression", SetExpression, method},
        {28, "attachEvent", event_target_members::AttachEvent<Self>, method},
        {29, "detachEvent", event_target_members::DetachEvent<Self>, method},
        {30, "focus", Call(&Self::focus), method},
        {31, "blur", Call(&Self::blur), method},
        {32, "clientWidth", Number(&Self::get_clientWidth)},
        {33, "clientHeight", Number(&Self::get_clientHeight)},
        {34, "fireEvent", FireEvent, method},
        {35, "disabled", Disabled},
        {36, "setActive", Call(&Self::setActive), method},
        {37, "uniqueID",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             if (!self.element()) return E_UNEXPECTED;
             *result = Variant(self.element()->uniqueID());
             return S_OK;
         }},
        {38, "scopeName",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             if (!self.element()) return E_UNEXPECTED;
             const std::string& prefix = self.element()->prefix();
             *result = Variant(prefix.empty() ? std::string("HTML") : prefix);
             return S_OK;
         }},
        {39, "tagUrn",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             if (!self.element()) return E_UNEXPECTED;
             *result = Variant(self.element()->namespaceURI());
             return S_OK;
         }},
        {40, "getElementsByTagName", GetElementsByTagName, method},
        {41, "readyState",
         [](Self&, std::uint16_t, const Arguments&, Variant* result) {
             *result = Variant("complete");
             return S_OK;
         }},
    };
    return table;
}

}  // namespace html_element_members
