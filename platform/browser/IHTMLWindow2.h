#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IHTMLDocument2;
struct IHTMLEventObj;

// The window of a page: its document, the event being handled, script.
struct IHTMLWindow2 : IDispatch {
    static constexpr IID iid{0x3b1a0121, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21}};
    using Base = IDispatch;

    virtual HRESULT get_document(IHTMLDocument2** document) = 0;
    // The event being handled; S_FALSE with null between events.
    virtual HRESULT get_event(IHTMLEventObj** event) = 0;
    // Runs code in the page's global scope. language: "JScript" or
    // "JavaScript" (any case). A script error fails with its message.
    virtual HRESULT execScript(const BStr& code, const BStr& language, Variant* result) = 0;
    // Runs code (a string) or calls a callback's default member after
    // milliseconds; id names the timer.
    virtual HRESULT setTimeout(const Variant& code, std::int32_t milliseconds, const Variant* language,
                               std::int32_t* id) = 0;
    virtual HRESULT clearTimeout(std::int32_t id) = 0;
    virtual HRESULT alert(const BStr& message) = 0;
    // Modal questions; without an answer confirm is false and prompt VT_NULL.
    virtual HRESULT confirm(const BStr& message, VARIANT_BOOL* confirmed) = 0;
    virtual HRESULT prompt(const BStr& message, const BStr& defaultAnswer, Variant* answer) = 0;
    // A new top-level window showing url (resolved against this page).
    virtual HRESULT open(const BStr& url, const BStr& name, const BStr& features, VARIANT_BOOL replace,
                         IHTMLWindow2** window) = 0;
    // Closes the window once the current script has returned.
    virtual HRESULT close() = 0;
    // The arguments a dialog window was opened with (empty for other windows).
    virtual HRESULT get_dialogArguments(Variant* arguments) = 0;
    virtual HRESULT navigate(const BStr& url) = 0;
    // The handler object whose default member runs at unload.
    virtual HRESULT get_onunload(Variant* handler) = 0;
    virtual HRESULT put_onunload(const Variant& handler) = 0;
    virtual HRESULT get_onload(Variant* handler) = 0;
    virtual HRESULT put_onload(const Variant& handler) = 0;

protected:
    ~IHTMLWindow2() = default;
};
