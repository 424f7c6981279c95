#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

class HtmlPage;
struct IHTMLWindow2;

// What a page asks of the browser around it: messages and modal questions,
// new windows and dialogs, navigation and closing. Navigation, closing and
// the loading of new windows happen after the page's current script has
// returned. Every load a page causes carries the page's origin and passes
// the same access check: a page that came over the network cannot open,
// navigate to or read local files.
class PageHost {
public:
    // The bytes a URL names (pages, style sheets, scripts), as the browser
    // loads them for a page whose origin is referrer ("" only for what the
    // user asked for): a page that came over the network cannot read local
    // files. A timeout above zero bounds the download.
    virtual HRESULT fetch(const std::string& url, const std::string& referrer, std::string& bytes,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) = 0;
    // Alerts and script errors, as one line of text each.
    virtual void showMessage(HtmlPage& page, const std::string& message) = 0;
    virtual bool confirm(HtmlPage& page, const std::string& question) = 0;
    // nullopt when the user cancels.
    virtual std::optional<std::string> prompt(HtmlPage& page, const std::string& question,
                                              const std::string& defaultAnswer) = 0;
    virtual HRESULT openWindow(HtmlPage& opener, const std::string& url, const std::string& name,
                               ComPtr<IHTMLWindow2>* window) = 0;
    // A window of its own beside the page, with arguments the dialog reads
    // as window.dialogArguments.
    virtual HRESULT showModelessDialog(HtmlPage& opener, const std::string& url, const Variant& arguments,
                                       const std::string& features, ComPtr<IHTMLWindow2>* window) = 0;
    // Fails (with error information) when the page may not go there.
    virtual HRESULT navigate(HtmlPage& page, const std::string& url) = 0;
    virtual void close(HtmlPage& page) = 0;

protected:
    ~PageHost() = default;
};
