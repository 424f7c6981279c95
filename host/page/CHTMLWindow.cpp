/*
 * Implements the page window as a dispatch object. Named members come from a static table; names
 * the table does not know resolve first to event-handler properties of the window's listeners,
 * then to ids of page elements, each given a stable id in a range of its own. Invoke routes an id
 * by its range back to the listeners, to an element lookup, or to the table. Most methods call
 * checkPage first, because detachFromPage clears the page pointer and the listeners. After that
 * they fail with E_UNEXPECTED, while most diagnostics methods quietly answer S_FALSE, false or
 * nothing. Timers, dialogs, navigation and diagnostics are handed to the HtmlPage and its host.
 */
#include "host/page/CHTMLWindow.h"

#include <algorithm>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/events/CConnectionPoint.h"
#include "host/events/CHTMLEventObj.h"
#include "host/events/EventDispatcher.h"
#include "host/events/HtmlEventNames.h"
#include "host/page/CHTMLDocument.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageHost.h"
#include "host/page/PageObjects.h"
#include "host/script/ScriptEngine.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"

namespace {

using Self = CHTMLWindow;
using Table = DispatchTable<Self>;
using Arguments = DispatchArguments;

// An empty name counts as script, and the two names match in any ASCII case, so "jscript" and
// "JAVASCRIPT" are accepted as well.
bool IsScriptLanguage(const std::string& language)
{
    return language.empty() || AsciiCase::equalIgnoringCase(language, "JScript") ||
           AsciiCase::equalIgnoringCase(language, "JavaScript");
}

}  // namespace

const DispatchTable<CHTMLWindow>& CHTMLWindow::Members()
{
    using dispatch::Getter;
    using dispatch::Method;
    // Both window and self map to this handler. It ignores flags and arguments and returns the
    // object itself through its IHTMLWindow2 dispatch interface.
    auto itself = [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
        *result = Variant(ComPtr<IDispatch>(static_cast<IHTMLWindow2*>(&self)));
        return S_OK;
    };
    // Ids 1 to 19 sit far below firstNamedElementId (0x20000000), so they never collide with
    // element globals. The lists after a method are defaults for the trailing arguments a caller
    // leaves out.
    static const Table table{
        {1, "document", Getter(&Self::get_document)},
        {2, "event", Getter(&Self::get_event)},
        {3, "execScript", Method(&Self::execScript, {Variant("")})},
        // A timer without a delay runs as soon as it can; the language is not read.
        {4, "setTimeout", Method(&Self::setTimeout, {Variant(0), Variant()})},
        {5, "clearTimeout", Method(&Self::clearTimeout, {Variant(0)})},
        {6, "alert", Method(&Self::alert, {Variant("")})},
        {7, "navigate", Method(&Self::navigate)},
        {8, "onunload", dispatch::Property(&Self::get_onunload, &Self::put_onunload)},
        {9, "onload", dispatch::Property(&Self::get_onload, &Self::put_onload)},
        {10, "attachEvent", Method(&Self::attachEvent)},
        {11, "detachEvent", Method(&Self::detachEvent)},
        {12, "window", itself},
        {13, "self", itself},
        {14, "confirm", Method(&Self::confirm, {Variant("")})},
        {15, "prompt", Method(&Self::prompt, {Variant(""), Variant("")})},
        {16, "open", Method(&Self::open, {Variant(""), Variant(""), Variant(""), Variant(false)})},
        {17, "close", Method(&Self::close)},
        {18, "dialogArguments", Getter(&Self::get_dialogArguments)},
        {19, "showModelessDialog", Method(&Self::showModelessDialog)},
    };
    return table;
}

// Names the window does not know resolve to the element of the page with
// that id, when there is one: page script reaches elements as globals.
HRESULT CHTMLWindow::GetIDsOfNames(const std::string& name, DISPID* id)
{
    if (!id) return E_POINTER;
    // Table members win over handler properties and element ids, so an element whose id is
    // "document" or "alert" cannot be reached as a global.
    if (SUCCEEDED(Members().idOfName(name, id))) return S_OK;
    if (listeners_.handlerPropertyId(name, id)) return S_OK;
    // The element must exist now, but only its name is stored. Invoke looks the name up again on
    // each call, so a later element with the same id is found, and a removed one yields an empty
    // Variant.
    if (page_ && page_->document().getElementById(name)) {
        auto found = std::find(elementNames_.begin(), elementNames_.end(), name);
        // Each name is recorded once, so repeated lookups give the same id. The first name met
        // gets 0x20000000, the second 0x20000001, and so on; the list only grows.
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
    // Callers may pass no result, so writes go to a local and the handlers below need no null
    // checks.
    Variant ignored;
    if (!result) result = &ignored;
    // Handler-property ids are tested first, because the named-element range below ends where the
    // handler range begins.
    if (id >= EventListeners::firstHandlerPropertyId && id <= EventListeners::lastHandlerPropertyId)
        return listeners_.invokeHandlerProperty(id, flags, arguments, result);
    if (id >= firstNamedElementId && id < EventListeners::firstHandlerPropertyId) {
        const std::size_t index = static_cast<std::size_t>(id - firstNamedElementId);
        // An id beyond the names handed out, or a page that is gone, is reported as an unknown
        // member.
        if (index >= elementNames_.size() || !page_) return DISP_E_MEMBERNOTFOUND;
        // Element globals are read-only: assigning to one is refused.
        if (flags & DISPATCH_PROPERTYPUT) return DISP_E_MEMBERNOTFOUND;
        DomElement* element = page_->document().getElementById(elementNames_[index]);
        *result = element ? Variant(ComPtr<IDispatch>(page_->objects().element(element))) : Variant();
        return S_OK;
    }
    return Members().invoke(*this, id, flags, arguments, result);
}

HRESULT CHTMLWindow::checkPage() const
{
    // Sets the error description script sees, so every call made after detachFromPage explains its
    // failure.
    return page_ ? S_OK : error_info::Fail(E_UNEXPECTED, "the page of this window is gone");
}

void CHTMLWindow::detachFromPage()
{
    page_ = nullptr;
    // Dropping the listeners as well releases the handlers that script attached to this window.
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
    // With no event in progress the out pointer stays null, and the call answers S_FALSE rather
    // than failing.
    return *event ? S_OK : S_FALSE;
}

HRESULT CHTMLWindow::execScript(const BStr& code, const BStr& language, Variant* result)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    // Only an empty language, JScript or JavaScript runs. Anything else, such as "VBScript", fails
    // with E_INVALIDARG and a message naming the language.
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
    // An object is kept alive by the timer's closure. When the timer fires, its default member
    // (DISPID_VALUE) is invoked as a method with no arguments, and the result is dropped.
    if (code.type() == VT_DISPATCH && code.asDispatch()) {
        ComPtr<IDispatch> callback(code.asDispatch());
        *id = page->setTimer(milliseconds, [callback] {
            Variant ignored;
            callback->Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, &ignored);
        });
        // setTimer answers 0 when it cannot add a timer. That failure becomes E_OUTOFMEMORY, with
        // the text from error_info::Take prefixed by "setTimeout: ".
        return *id ? S_OK : error_info::Fail(E_OUTOFMEMORY, "setTimeout: " + error_info::Take());
    }
    Variant text;
    // Any other value is converted to text, so the number 5 becomes the script "5". A value that
    // cannot be converted fails the call before any timer exists.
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
    // Once a page is present, this method answers S_OK whatever the id.
    page_->clearTimer(id);
    return S_OK;
}

HRESULT CHTMLWindow::alert(const BStr& message)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    // No dialog is shown here: the message goes to the page's showMessage, prefixed with "alert:
    // ".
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
    // With no host there is nothing to open into, so the call fails with E_NOTIMPL before the URL
    // is resolved.
    if (!page_->host())
        return error_info::Fail(E_NOTIMPL, "window.open: this page has no browser to open windows in");
    ComPtr<IHTMLWindow2> opened;
    // The URL is resolved against the page before the host sees it. The features and replace
    // arguments are not used.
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
    // Features may be any value; it is converted to text for the host.
    if (features) features->changeType(VT_BSTR, featureText);
    ComPtr<IHTMLWindow2> opened;
    // A missing arguments value reaches the host as an empty Variant.
    HRESULT hr = page_->host()->showModelessDialog(*page_, page_->resolve(url.str()),
                                                   arguments ? *arguments : Variant(),
                                                   featureText.asString().str(), &opened);
    *dialog = opened.detach();
    return hr;
}

HRESULT CHTMLWindow::navigate(const BStr& url)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    // This only requests navigation; the page's HRESULT is returned as is.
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
    // The listeners also back the onload and onunload properties and the connection point.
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
    // The window-events interface id and plain IDispatch both lead to the same connection point.
    if (iid != html_event_names::windowEvents && iid != IDispatch::iid) return E_NOINTERFACE;
    *point = ComPtr<IConnectionPoint>(&listeners_.connectionPoint(html_event_names::windowEvents)).detach();
    return S_OK;
}

HRESULT CHTMLWindow::WriteLine(const BStr& channel, const BStr& line)
{
    // With no page, lines are dropped. S_FALSE reports that nothing was written, and it also comes
    // back when the diagnostics refuse the line.
    if (!page_) return S_FALSE;
    return page_->diagnostics().writeLine(channel.str(), line.str()) ? S_OK : S_FALSE;
}

HRESULT CHTMLWindow::IsRecording(const BStr& channel, VARIANT_BOOL* recording)
{
    if (!recording) return E_POINTER;
    *recording = ToVariantBool(page_ && page_->diagnostics().isRecording(channel.str()));
    return S_OK;
}

HRESULT CHTMLWindow::AddSource(const BStr& channel, IDiagnosticSource* source, std::int32_t* cookie)
{
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!source) return E_INVALIDARG;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *cookie = page_->diagnostics().addSource(channel.str(), source);
    return S_OK;
}

HRESULT CHTMLWindow::RemoveSource(std::int32_t cookie)
{
    // Removing a source after the page is gone is not an error.
    if (page_) page_->diagnostics().removeSource(cookie);
    return S_OK;
}
