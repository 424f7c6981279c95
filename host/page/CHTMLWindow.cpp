#include "page/CHTMLWindow.h"

#include <algorithm>

#include "dom/DomDocument.h"
#include "dom/DomElement.h"
#include "events/CConnectionPoint.h"
#include "events/CHTMLEventObj.h"
#include "events/EventDispatcher.h"
#include "events/EventTargetMembers.h"
#include "events/HtmlEventNames.h"
#include "platform/com/AsciiCase.h"
#include "page/CHTMLDocument.h"
#include "page/HtmlPage.h"
#include "page/PageHost.h"
#include "page/PageObjects.h"
#include "platform/com/DispatchArguments.h"
#include "platform/com/ErrorInfo.h"
#include "script/ScriptEngine.h"

namespace {

using Self = CHTMLWindow;
using Table = DispatchTable<Self>;
using Arguments = DispatchArguments;
constexpr DispatchMemberKind method = DispatchMemberKind::Method;

Table::Handler Handler(HRESULT (Self::*get)(Variant*), HRESULT (Self::*put)(const Variant&))
{
    return [get, put](Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result) {
        if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty()) return (self.*put)(arguments[0]);
        return (self.*get)(result);
    };
}

bool IsScriptLanguage(const std::string& language)
{
    return language.empty() || AsciiCase::equalIgnoringCase(language, "JScript") ||
           AsciiCase::equalIgnoringCase(language, "JavaScript");
}

}  // namespace

const DispatchTable<CHTMLWindow>& CHTMLWindow::Members()
{
    static const Table table{
        {1, "document",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             ComPtr<IHTMLDocument2> document;
             HRESULT hr = self.get_document(document.put());
             *result = Variant(ComPtr<IDispatch>(document));
             return hr;
         }},
        {2, "event",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             ComPtr<IHTMLEventObj> event;
             HRESULT hr = self.get_event(event.put());
             *result = event ? Variant(ComPtr<IDispatch>(event)) : Variant::Null();
             return FAILED(hr) ? hr : S_OK;
         }},
        {3, "execScript",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant* result) {
             BStr code, language;
             if (HRESULT hr = dispatch_arguments::Text(arguments, 0, code); FAILED(hr)) return hr;
             if (arguments.size() > 1) dispatch_arguments::Text(arguments, 1, language);
             return self.execScript(code, language, result);
         },
         method},
        {4, "setTimeout",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant* result) {
             if (arguments.empty()) return DISP_E_BADPARAMCOUNT;
             Variant delay;
             if (arguments.size() > 1) arguments[1].changeType(VT_I4, delay);
             std::int32_t id = 0;
             HRESULT hr = self.setTimeout(arguments[0], delay.asInt(),
                                          arguments.size() > 2 ? &arguments[2] : nullptr, &id);
             *result = Variant(id);
             return hr;
         },
         method},
        {5, "clearTimeout",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant*) {
             Variant id;
             if (!arguments.empty()) arguments[0].changeType(VT_I4, id);
             return self.clearTimeout(id.asInt());
         },
         method},
        {6, "alert",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant*) {
             BStr message;
             if (!arguments.empty()) dispatch_arguments::Text(arguments, 0, message);
             return self.alert(message);
         },
         method},
        {7, "navigate",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant*) {
             BStr url;
             if (HRESULT hr = dispatch_arguments::Text(arguments, 0, url); FAILED(hr)) return hr;
             return self.navigate(url);
         },
         method},
        {8, "onunload", Handler(&Self::get_onunload, &Self::put_onunload)},
        {9, "onload", Handler(&Self::get_onload, &Self::put_onload)},
        {10, "attachEvent", event_target_members::AttachEvent<Self>, method},
        {11, "detachEvent", event_target_members::DetachEvent<Self>, method},
        {12, "window",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             *result = Variant(ComPtr<IDispatch>(static_cast<IHTMLWindow2*>(&self)));
             return S_OK;
         }},
        {13, "self",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             *result = Variant(ComPtr<IDispatch>(static_cast<IHTMLWindow2*>(&self)));
             return S_OK;
         }},
        {14, "confirm",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant* result) {
             BStr message;
             if (!arguments.empty()) dispatch_arguments::Text(arguments, 0, message);
             VARIANT_BOOL confirmed = VARIANT_FALSE;
             HRESULT hr = self.confirm(message, &confirmed);
             *result = Variant(confirmed != VARIANT_FALSE);
             return hr;
         },
         method},
        {15, "prompt",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant* result) {
             BStr message, defaultAnswer;
             if (!arguments.empty()) dispatch_arguments::Text(arguments, 0, message);
             if (arguments.size() > 1) dispatch_arguments::Text(arguments, 1, defaultAnswer);
             return self.prompt(message, defaultAnswer, result);
         },
         method},
        {16, "open",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant* result) {
             BStr url, name, features;
             if (!arguments.empty()) dispatch_arguments::Text(arguments, 0, url);
             if (arguments.size() > 1) dispatch_arguments::Text(arguments, 1, name);
             if (arguments.size() > 2) dispatch_arguments::Text(arguments, 2, features);
             ComPtr<IHTMLWindow2> opened;
             HRESULT hr = self.open(url, name, features, VARIANT_FALSE, opened.put());
             *result = opened ? Variant(ComPtr<IDispatch>(opened)) : Variant::Null();
             return hr;
         },
         method},
        {17, "close", [](Self& self, std::uint16_t, const Arguments&, Variant*) { return self.close(); },
         method},
        {18, "dialogArguments",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             return self.get_dialogArguments(result);
         }},
        {19, "showModelessDialog",
         [](Self& self, std::uint16_t, const Arguments& arguments, Variant* result) {
             BStr url;
             if (HRESULT hr = dispatch_arguments::Text(arguments, 0, url); FAILED(hr)) return hr;
             ComPtr<IHTMLWindow2> dialog;
             HRESULT hr =
                 self.showModelessDialog(url, arguments.size() > 1 ? &arguments[1] : nullptr,
                                         arguments.size() > 2 ? &arguments[2] : nullptr, dialog.put());
             *result = dialog ? Variant(ComPtr<IDispatch>(dialog)) : Variant::Null();
             return hr;
         },
         method},
    };
    return table;
}

// Names the window does not know resolve to the element of the page with
// that id, when there is one: page script reaches elements as globals.
HRESULT CHTMLWindow::GetIDsOfNames(const std::string& name, DISPID* id)
{
    if (!id) return E_POINTER;
    if (SUCCEEDED(Members().idOfName(name, id))) return S_OK;
    if (listeners_.handlerPropertyId(name, id)) return S_OK;
    if (page_ && page_->document().getElementById(name)) {
        auto found = std::find(elementNames_.begin(), elementNames_.end(), name);
        if (found == elementNames_.end()) found = elementNames_.insert(elementNames_.end(), name);
        *id = firstNamedElementId + static_cast<DISPID>(found - elementNames_.begin());
        return S_OK;
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CHTMLWindow::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                            Variant* result)
{
    Variant ignored;
    if (!result) result = &ignored;
    if (id >= EventListeners::firstHandlerPropertyId && id <= EventListeners::lastHandlerPropertyId)
        return listeners_.invokeHandlerProperty(id, flags, arguments, result);
    if (id >= firstNamedElementId && id < EventListeners::firstHandlerPropertyId) {
        const std::size_t index = static_cast<std::size_t>(id - firstNamedElementId);
        if (index >= elementNames_.size() || !page_) return DISP_E_MEMBERNOTFOUND;
        if (flags & DISPATCH_PROPERTYPUT) return DISP_E_MEMBERNOTFOUND;
        DomElement* element = page_->document().getElementById(elementNames_[index]);
        *result = element ? Variant(ComPtr<IDispatch>(page_->objects().element(element))) : Variant();
        return S_OK;
    }
    return Members().invoke(*this, id, flags, arguments, result);
}

HRESULT CHTMLWindow::checkPage() const
{
    return page_ ? S_OK : error_info::Fail(E_UNEXPECTED, "the page of this window is gone");
}

void CHTMLWindow::detachFromPage()
{
    page_ = nullptr;
    listeners_.clear();
}

HRESULT CHTMLWindow::get_document(IHTMLDocument2** document)
{
    if (!document) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *document = ComPtr<IHTMLDocument2>(&page_->htmlDocument()).detach();
    return S_OK;
}

HRESULT CHTMLWindow::get_event(IHTMLEventObj** event)
{
    if (!event) return E_POINTER;
    *event = nullptr;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *event = ComPtr<IHTMLEventObj>(page_->events().currentEvent()).detach();
    return *event ? S_OK : S_FALSE;
}

HRESULT CHTMLWindow::execScript(const BStr& code, const BStr& language, Variant* result)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    if (!IsScriptLanguage(language.str()))
        return error_info::Fail(E_INVALIDARG,
                                "execScript: unknown script language \"" + language.str() + "\"");
    Variant ignored;
    return page_->script().execute(code.str(), "execScript", 1, result ? result : &ignored);
}

// code is a string of script or an object whose default member is called.
HRESULT CHTMLWindow::setTimeout(const Variant& code, std::int32_t milliseconds, const Variant*,
                                std::int32_t* id)
{
    if (!id) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    HtmlPage* page = page_;
    if (code.type() == VT_DISPATCH && code.asDispatch()) {
        ComPtr<IDispatch> callback(code.asDispatch());
        *id = page->setTimer(milliseconds, [callback] {
            Variant ignored;
            callback->Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, &ignored);
        });
        return *id ? S_OK : error_info::Fail(E_OUTOFMEMORY, "setTimeout: " + error_info::Take());
    }
    Variant text;
    if (HRESULT hr = code.changeType(VT_BSTR, text); FAILED(hr)) return hr;
    const std::string source = text.asString().str();
    *id = page->setTimer(milliseconds, [page, source] {
        Variant ignored;
        page->script().execute(source, "setTimeout", 1, &ignored);
    });
    return *id ? S_OK : error_info::Fail(E_OUTOFMEMORY, "setTimeout: " + error_info::Take());
}

HRESULT CHTMLWindow::clearTimeout(std::int32_t id)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    page_->clearTimer(id);
    return S_OK;
}

HRESULT CHTMLWindow::alert(const BStr& message)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    page_->showMessage("alert: " + message.str());
    return S_OK;
}

HRESULT CHTMLWindow::confirm(const BStr& message, VARIANT_BOOL* confirmed)
{
    if (!confirmed) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    PageHost* host = page_->host();
    *confirmed = ToVariantBool(host && host->confirm(*page_, message.str()));
    return S_OK;
}

HRESULT CHTMLWindow::prompt(const BStr& message, const BStr& defaultAnswer, Variant* answer)
{
    if (!answer) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    PageHost* host = page_->host();
    std::optional<std::string> given =
        host ? host->prompt(*page_, message.str(), defaultAnswer.str()) : std::nullopt;
    *answer = given ? Variant(*given) : Variant::Null();
    return S_OK;
}

HRESULT CHTMLWindow::open(const BStr& url, const BStr& name, const BStr&, VARIANT_BOOL, IHTMLWindow2** window)
{
    if (!window) return E_POINTER;
    *window = nullptr;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    if (!page_->host())
        return error_info::Fail(E_NOTIMPL, "window.open: this page has no browser to open windows in");
    ComPtr<IHTMLWindow2> opened;
    HRESULT hr = page_->host()->openWindow(*page_, page_->resolve(url.str()), name.str(), &opened);
    *window = opened.detach();
    return hr;
}

HRESULT CHTMLWindow::close()
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    if (page_->host()) page_->host()->close(*page_);
    return S_OK;
}

HRESULT CHTMLWindow::get_dialogArguments(Variant* arguments)
{
    if (!arguments) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *arguments = page_->dialogArguments();
    return S_OK;
}

HRESULT CHTMLWindow::showModelessDialog(const BStr& url, const Variant* arguments, const Variant* features,
                                        IHTMLWindow2** dialog)
{
    if (!dialog) return E_POINTER;
    *dialog = nullptr;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    if (!page_->host())
        return error_info::Fail(E_NOTIMPL, "showModelessDialog: this page has no browser to open dialogs in");
    Variant featureText;
    if (features) features->changeType(VT_BSTR, featureText);
    ComPtr<IHTMLWindow2> opened;
    HRESULT hr = page_->host()->showModelessDialog(*page_, page_->resolve(url.str()),
                                                   arguments ? *arguments : Variant(),
                                                   featureText.asString().str(), &opened);
    *dialog = opened.detach();
    return hr;
}

HRESULT CHTMLWindow::navigate(const BStr& url)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    return page_->requestNavigation(url.str());
}

HRESULT CHTMLWindow::get_onunload(Variant* handler)
{
    if (!handler) return E_POINTER;
    *handler = listeners_.handlerProperty("unload");
    return S_OK;
}

HRESULT CHTMLWindow::put_onunload(const Variant& handler)
{
    listeners_.setHandlerProperty("unload", handler);
    return S_OK;
}

HRESULT CHTMLWindow::get_onload(Variant* handler)
{
    if (!handler) return E_POINTER;
    *handler = listeners_.handlerProperty("load");
    return S_OK;
}

HRESULT CHTMLWindow::put_onload(const Variant& handler)
{
    listeners_.setHandlerProperty("load", handler);
    return S_OK;
}

HRESULT CHTMLWindow::attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached)
{
    return listeners_.attachEvent(event, handler, attached);
}

HRESULT CHTMLWindow::detachEvent(const BStr& event, IDispatch* handler)
{
    return listeners_.detachEvent(event, handler);
}

HRESULT CHTMLWindow::FindConnectionPoint(const IID& iid, IConnectionPoint** point)
{
    if (!point) return E_POINTER;
    *point = nullptr;
    if (iid != html_event_names::windowEvents && iid != IDispatch::iid) return E_NOINTERFACE;
    *point = ComPtr<IConnectionPoint>(&listeners_.connectionPoint(html_event_names::windowEvents)).detach();
    return S_OK;
}
