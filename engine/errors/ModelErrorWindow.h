#pragma once
#include <string>
#include <vector>

#include "engine/errors/CErrorWindowListener.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/ComPtr.h"

struct IDOMEventObject;

// A model's error window: the exception events the model received, queued
// until its window has reported back and then written there as entries
// (the event's type as a heading, the message, the failing element's
// source). The first error opens the window, a modeless dialog of the
// browser showing the engine's error page; the model opens one window in
// its life, and errors that come after the user closed it are dropped.
class ModelErrorWindow {
public:
    // The features of the dialog the error page opens in.
    static constexpr const char* kDialogFeatures =
        "scroll:on;resizable:yes;status:off;dialogHeight:400px;dialogWidth:640px;";
    // The error page among formcore's resources (HTML 204).
    static constexpr int kErrorPageResource = 204;

    ModelErrorWindow() = default;
    ~ModelErrorWindow();
    ModelErrorWindow(const ModelErrorWindow&) = delete;
    ModelErrorWindow& operator=(const ModelErrorWindow&) = delete;

    // Queues the event for the window, opens the window for the first one
    // and writes what is queued when the window is there.
    void AddErrorEntry(IHTMLElement* modelElement, IDOMEventObject* event);
    // The error page's window reports back (errorDialog): from now on the
    // entries are written there. A window that is not a page's window is
    // ignored.
    HRESULT PutErrorDialog(IDispatch* window);
    // The window unloads: the model lets go of it and opens no other.
    void WindowClosed();
    // The model leaves its page: the window's unload no longer reaches it
    // and no window that reports back later finds it.
    void Detach(IHTMLElement* modelElement);

    bool windowRequested() const { return windowRequested_; }
    std::size_t pendingCount() const { return pendingErrors_.size(); }

private:
    void OpenErrorWindow(IHTMLElement* modelElement);
    void FlushErrorEntries();
    void ReleaseWindow();

    std::vector<ComPtr<IDOMEventObject>> pendingErrors_;
    ComPtr<IHTMLWindow2> errorWindow_;
    ComPtr<CErrorWindowListener> windowListener_;
    bool windowRequested_ = false;
    bool windowReady_ = false;
    bool windowClosed_ = false;
};

// What the error window shows of one exception event.
namespace error_entry {

// The failing element's source as written in the page: the namespace
// declaration the browser puts in front of a prefixed element's markup
// is left out.
std::string ElementSource(const std::string& outerHtml);

// One entry of the error page, as HTML: the event type and the source are
// escaped so that they show as text; the message is the engine's HTML
// (its inserts escaped when it was made).
std::string EntryHtml(const std::string& type, const std::string& messageHtml, const std::string& source);

}  // namespace error_entry
