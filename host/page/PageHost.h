#pragma once
#include <optional>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

class HtmlPage;
struct IHTMLWindow2;

// What a page asks of the browser around it: messages and modal questions,
// new windows and dialogs, navigation and closing. Navigation and closing
// happen after the page's current script has returned.
class PageHost {
public:
    // The bytes a URL names (pages, style sheets, scripts), as the browser
    // loads them for a page at referrer ("" for a window's first page): a
    // page that came over the network cannot read local files.
    virtual HRESULT fetch(const std::string& url, const std::string& referrer, std::string& bytes) = 0;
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
    virtual void navigate(HtmlPage& page, const std::string& url) = 0;
    virtual void close(HtmlPage& page) = 0;

protected:
    ~PageHost() = default;
};
