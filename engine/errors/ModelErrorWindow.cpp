/*
 * Carries a model's error window through its life. AddErrorEntry queues each exception event and,
 * on the first one, opens the engine's error page as a modeless dialog whose URL holds a registry
 * key. When the page reports back, PutErrorDialog keeps its window, hooks the window's unload to a
 * listener and writes out the queue. WindowClosed, reached through that listener, drops the window
 * and refuses further entries. Detach and the destructor disconnect the listener, so a window that
 * closes later calls nothing. Each entry also goes, as one tab-separated line, to the page
 * diagnostics when the window offers them.
 */
#include "engine/errors/ModelErrorWindow.h"

#include "common/ServerObject.h"
#include "engine/errors/CErrorWindowListener.h"
#include "engine/errors/ErrorWindowRegistry.h"
#include "engine/framework/IDOMEventContextInfo.h"
#include "engine/framework/IDOMEventObject.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLWindow3.h"
#include "platform/browser/IPageDiagnostics.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/ModuleResources.h"
#include "platform/text/HtmlText.h"
#include "platform/xml/dom/IXMLDOMNode.h"

namespace {

// The prefix of the namespace declaration the browser writes in front of
// the markup of a prefixed element.
constexpr std::string_view kNamespaceDeclaration = "<?xml:namespace";

// The character data of a context information entry; "" when it is missing.
std::string ContextText(IDOMEventContextInfo* info, const char* key)
{
    ComPtr<IUnknown> node;
    if (!info || FAILED(info->GetContextInfo(BStr(key), node.put())) || !node) return {};
    ComPtr<IXMLDOMNode> text = node.query<IXMLDOMNode>();
    BStr data;
    if (!text || FAILED(text->get_text(&data))) return {};
    return data.str();
}

struct EntryParts {
    std::string type;
    std::string message;
    std::string source;
};

EntryParts PartsOf(IDOMEventObject* event)
{
    EntryParts parts;
    BStr type;
    if (SUCCEEDED(event->get_type(&type))) parts.type = type.str();
    ComPtr<IDOMEventContextInfo> info;
    event->get_info(info.put());
    parts.message = ContextText(info.get(), "errorinformation");
    parts.source = error_entry::ElementSource(ContextText(info.get(), "elementhtml"));
    return parts;
}

// A part of an entry on one line of a report: backslashes, line breaks and
// tabs written as "\\", "\n", "\r" and "\t".
std::string OneLine(const std::string& text)
{
    // Example: "x\y" followed by a line break becomes "x\\y\n" on one line, so the tabs between
    // the parts of a report line remain the only tabs.
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\t':
                line += "\\t";
                break;
            default:
                line += c;
        }
    }
    return line;
}

// The error page of this library with the window's key as its query.
std::string ErrorPageUrl(const std::string& key)
{
    // The library file is found from this function's address; an empty path gives "", and
    // OpenErrorWindow treats that as a failure.
    const std::string module = module_resources::ModulePathOf(reinterpret_cast<const void*>(&ErrorPageUrl));
    if (module.empty()) return {};
    return module_resources::ResourceUrl(module, "", ModelErrorWindow::kErrorPageResource) + "?" + key;
}

}  // namespace

namespace error_entry {

std::string ElementSource(const std::string& outerHtml)
{
    // Example: "<?xml:namespace prefix=x /><x:input/>" becomes "<x:input/>"; if no "/>" follows,
    // the whole text is kept.
    if (!outerHtml.starts_with(kNamespaceDeclaration)) return outerHtml;
    const std::size_t end = outerHtml.find("/>");
    return end == std::string::npos ? outerHtml : outerHtml.substr(end + 2);
}

std::string EntryHtml(const std::string& type, const std::string& messageHtml, const std::string& source)
{
    return "<h2>" + html_text::Escape(type) + "</h2><p><i>" + messageHtml + "</i><pre>" +
           html_text::Escape(source) + "</pre></p>";
}

}  // namespace error_entry

ModelErrorWindow::~ModelErrorWindow()
{
    if (windowListener_) windowListener_->Disconnect();
}

void ModelErrorWindow::AddErrorEntry(IHTMLElement* modelElement, IDOMEventObject* event)
{
    // Once the user has closed the window, new events are dropped instead of queued.
    if (!event || windowClosed_) return;
    pendingErrors_.push_back(ComPtr<IDOMEventObject>(event));
    // windowRequested_ is never cleared, so only the first event of the model's life opens a
    // window, even when that opening fails.
    if (!windowRequested_) {
        windowReady_ = false;
        windowRequested_ = true;
        OpenErrorWindow(modelElement);
    }
    // Until PutErrorDialog marks the window ready, this returns at once and the event stays
    // queued.
    FlushErrorEntries();
}

// Failures leave the window requested: the model tries no other window and
// keeps its errors.
void ModelErrorWindow::OpenErrorWindow(IHTMLElement* modelElement)
{
    ComPtr<IDispatch> documentObject;
    if (!modelElement || FAILED(modelElement->get_document(documentObject.put()))) return;
    ComPtr<IHTMLDocument2> document = documentObject.query<IHTMLDocument2>();
    ComPtr<IHTMLDocument3> document3 = documentObject.query<IHTMLDocument3>();
    ComPtr<IHTMLWindow2> window;
    BStr uniqueId;
    if (!document || !document3 || FAILED(document->get_parentWindow(window.put())) || !window ||
        FAILED(document3->get_uniqueID(&uniqueId)))
        return;
    ComPtr<IHTMLWindow3> opener = window.query<IHTMLWindow3>();
    // The process-wide number keeps keys apart even when two pages share a unique id.
    const std::string key = error_window_registry::NewKey(uniqueId.str());
    const std::string url = ErrorPageUrl(key);
    if (!opener || url.empty()) return;
    error_window_registry::Register(key, modelElement);
    const Variant features{std::string(kDialogFeatures)};
    ComPtr<IHTMLWindow2> dialog;
    if (FAILED(opener->showModelessDialog(BStr(url), nullptr, &features, dialog.put()))) {
        debug_output::Write("Error window: " + error_info::Take() + "\n");
        // A dialog that did not open will never claim its key, so the entry is taken back here and
        // its reference released.
        error_window_registry::Claim(key);
    }
}

HRESULT ModelErrorWindow::PutErrorDialog(IDispatch* window)
{
    ComPtr<IHTMLWindow2> errorWindow = ComPtr<IDispatch>(window).query<IHTMLWindow2>();
    if (!errorWindow) return S_OK;
    // A window that reported earlier is let go and its unload unhooked, so only the newest window
    // reaches this model.
    ReleaseWindow();
    errorWindow_ = errorWindow;
    // Each window gets a fresh listener. The previous one was disconnected, so a late unload of an
    // old window does nothing.
    windowListener_ = MakeObject<ServerObject<CErrorWindowListener>>(*this);
    errorWindow_->put_onunload(Variant(ComPtr<IDispatch>(windowListener_.get())));
    windowReady_ = true;
    // Clearing windowClosed_ lets a window that reports back after a close receive entries again.
    windowClosed_ = false;
    FlushErrorEntries();
    return S_OK;
}

void ModelErrorWindow::WindowClosed()
{
    // Called from the listener's Invoke, which holds its own reference, so resetting
    // windowListener_ here does not destroy it mid-call.
    windowListener_.reset();
    errorWindow_.reset();
    windowReady_ = false;
    windowClosed_ = true;
    pendingErrors_.clear();
}

void ModelErrorWindow::Detach(IHTMLElement* modelElement)
{
    // Removes the registry's references, so an error page that reports after the model has left
    // finds no element.
    error_window_registry::RemoveElement(modelElement);
    ReleaseWindow();
    pendingErrors_.clear();
    windowReady_ = false;
}

// The window's unload handler goes with the window: a window the model let
// go of calls nobody when it closes.
void ModelErrorWindow::ReleaseWindow()
{
    if (windowListener_) windowListener_->Disconnect();
    if (errorWindow_) {
        Variant handler;
        // The handler is cleared only while it is still this model's listener; a handler the page
        // set in its place is kept.
        if (SUCCEEDED(errorWindow_->get_onunload(&handler)) && handler.type() == VT_DISPATCH &&
            SameIdentity(handler.asDispatch(), static_cast<IDispatch*>(windowListener_.get())))
            errorWindow_->put_onunload(Variant());
    }
    windowListener_.reset();
    errorWindow_.reset();
}

// The entries go in through the error page's own DOM, built from escaped
// text, so nothing of the page that failed becomes markup or script there.
void ModelErrorWindow::FlushErrorEntries()
{
    if (!windowReady_ || !errorWindow_ || pendingErrors_.empty()) return;
    ComPtr<IHTMLDocument2> document;
    ComPtr<IHTMLElement> body;
    if (FAILED(errorWindow_->get_document(document.put())) || !document ||
        FAILED(document->get_body(body.put())) || !body)
        return;
    ComPtr<IPageDiagnostics> diagnostics = errorWindow_.query<IPageDiagnostics>();
    // The queue is taken out before the loop, so an event added while entries are being written
    // lands in the emptied queue and waits for the next flush.
    std::vector<ComPtr<IDOMEventObject>> pending = std::move(pendingErrors_);
    pendingErrors_.clear();
    for (const ComPtr<IDOMEventObject>& event : pending) {
        const EntryParts parts = PartsOf(event.get());
        // beforeEnd appends each entry at the end of the body, in the order the events arrived.
        body->insertAdjacentHTML(BStr("beforeEnd"),
                                 BStr(error_entry::EntryHtml(parts.type, parts.message, parts.source)));
        if (diagnostics)
            diagnostics->WriteLine(BStr("errors"), BStr(OneLine(parts.type) + "\t" + OneLine(parts.message) +
                                                        "\t" + OneLine(parts.source)));
    }
}
