/*
 * Maps the script names of an element's members to dispatch ids 1 to 41 and to the CHTMLElement
 * calls behind them. Most entries adapt an accessor pair or method through Getter, Property or
 * Method. Entries with no such accessor are written inline and read the bound element directly.
 * The table is a function-local static, built on first use and shared by all elements.
 */
#include "host/page/HtmlElementMembers.h"

#include "host/dom/DomElement.h"
#include "host/page/CHTMLElement.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/browser/IHTMLStyle.h"
#include "platform/com/DispatchArguments.h"

namespace html_element_members {

namespace {

using Self = CHTMLElement;
using MemberTable = DispatchTable<Self>;
using Arguments = DispatchArguments;

// The adaptor for getElementsByTagName reads argument 0 as text. An argument that cannot be read
// fails before the element is asked.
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
    using dispatch::Getter;
    using dispatch::Method;
    using dispatch::Property;
    // Defaults fill omitted trailing arguments: getAttribute and removeAttribute take flags 0,
    // setAttribute a value of "" and flags 0, and setExpression an empty language.
    // getElementsByTagName is a plain function rather than an adaptor, so its Method kind is given
    // explicitly.
    static const MemberTable table{
        {1, "tagName", Getter(&Self::get_tagName)},
        {2, "id", Property(&Self::get_id, &Self::put_id)},
        {3, "className", Property(&Self::get_className, &Self::put_className)},
        {4, "title", Property(&Self::get_title, &Self::put_title)},
        {5, "parentElement", Getter(&Self::get_parentElement)},
        {6, "document", Getter(&Self::get_document)},
        {7, "style", Getter(&Self::get_style)},
        {8, "innerHTML", Property(&Self::get_innerHTML, &Self::put_innerHTML)},
        {9, "innerText", Property(&Self::get_innerText, &Self::put_innerText)},
        {10, "outerHTML", Property(&Self::get_outerHTML, &Self::put_outerHTML)},
        {11, "insertAdjacentHTML", Method(&Self::insertAdjacentHTML)},
        // Attribute names are matched without regard to case unless flags say.
        {12, "getAttribute", Method(&Self::getAttribute, {Variant(0)})},
        {13, "setAttribute", Method(&Self::setAttribute, {Variant(""), Variant(0)})},
        {14, "removeAttribute", Method(&Self::removeAttribute, {Variant(0)})},
        {15, "all", Getter(&Self::get_all)},
        {16, "children", Getter(&Self::get_children)},
        {17, "sourceIndex", Getter(&Self::get_sourceIndex)},
        {18, "offsetLeft", Getter(&Self::get_offsetLeft)},
        {19, "offsetTop", Getter(&Self::get_offsetTop)},
        {20, "offsetWidth", Getter(&Self::get_offsetWidth)},
        {21, "offsetHeight", Getter(&Self::get_offsetHeight)},
        {22, "click", Method(&Self::click)},
        {23, "addBehavior", Method(&Self::addBehavior)},
        {24, "removeBehavior", Method(&Self::removeBehavior)},
        {25, "readyStateValue", Getter(&Self::get_readyStateValue)},
        {26, "runtimeStyle", Getter(&Self::get_runtimeStyle)},
        // Expressions are page script, whatever language is named.
        {27, "setExpression", Method(&Self::setExpression, {Variant("")})},
        {28, "attachEvent", Method(&Self::attachEvent)},
        {29, "detachEvent", Method(&Self::detachEvent)},
        {30, "focus", Method(&Self::focus)},
        {31, "blur", Method(&Self::blur)},
        {32, "clientWidth", Getter(&Self::get_clientWidth)},
        {33, "clientHeight", Getter(&Self::get_clientHeight)},
        {34, "fireEvent", Method(&Self::fireEvent)},
        {35, "disabled", Property(&Self::get_disabled, &Self::put_disabled)},
        {36, "setActive", Method(&Self::setActive)},
        {37, "uniqueID",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             // The inline members return E_UNEXPECTED when element() is null, that is, when the
             // element is gone.
             if (!self.element()) return E_UNEXPECTED;
             *result = Variant(self.element()->uniqueID());
             return S_OK;
         }},
        {38, "scopeName",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             if (!self.element()) return E_UNEXPECTED;
             // An element with no prefix reports "HTML"; one written as v:rect reports "v".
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
        {40, "getElementsByTagName", GetElementsByTagName, DispatchMemberKind::Method},
        {41, "readyState",
         [](Self&, std::uint16_t, const Arguments&, Variant* result) {
             *result = Variant("complete");
             // readyState always reports "complete" and, unlike the inline members above, does not
             // check for the element.
             return S_OK;
         }},
    };
    return table;
}

}  // namespace html_element_members
