#include "engine/actions/CMessageAction.h"

#include <atomic>

#include "common/ServerObject.h"
#include "engine/framework/ElementLookup.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/HtmlText.h"

namespace {

// The button of a modeless panel hides it; the page goes on meanwhile.
constexpr const char* kModelessPanel =
    "<button class=\"vq-message-close\" onclick=\"this.parentElement.style.display='none'\">OK</button>";
// Numbers the messages shown on pages, so that each has its own id.
std::atomic<int> shownMessages{0};

struct Registrar {
    Registrar() { class_table::Register(CLSID_MessageAction, {}, &ServerObject<CMessageAction>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_MessageAction); }
} registrar;

}  // namespace

HRESULT CMessageAction::Perform(IDOMEventObject*)
{
    resetReleaseCycle();
    UpdateEvaluationContext();
    const std::string text = MessageText();
    const std::string level = attribute("level").value_or("");
    if (level == "modal") {
        if (ComPtr<IHTMLWindow2> window = element_lookup::WindowOf(htmlElement())) window->alert(BStr(text));
    } else if (level == "modeless") {
        ShowOnPage(text, "vq-modeless", kModelessPanel);
    } else if (level == "ephemeral") {
        if (std::optional<std::string> id = ShowOnPage(text, "vq-ephemeral", "")) RemoveLater(*id);
    }
    return S_OK;
}

// Bound: the node's value (nothing without a node); else the element's text.
std::string CMessageAction::MessageText()
{
    if (isBound()) {
        Variant value;
        Variant text;
        if (!contextNode() || FAILED(GetValue(&value)) || FAILED(value.changeType(VT_BSTR, text))) return {};
        return text.asString().str();
    }
    RefreshShownValues();
    BStr text;
    htmlElement()->get_innerText(&text);
    return text.str();
}

// The model refreshes when the action run ends, after the message is shown:
// the outputs inside the message show the data as it is now.
void CMessageAction::RefreshShownValues()
{
    ComPtr<IHTMLElementCollection> inside;
    std::int32_t length = 0;
    if (FAILED(htmlElement()->get_all(inside.put())) || !inside || FAILED(inside->get_length(&length)))
        return;
    for (std::int32_t index = 0; index < length; ++index) {
        ComPtr<IDispatch> item;
        inside->item(Variant(index), item.put());
        if (ComPtr<IXFormsEvaluationContext> context = item.query<IXFormsEvaluationContext>())
            context->StaticChange();
    }
}

// The text goes at the end of the page's body in an element of its own,
// escaped, so that it shows as written; gives that element's id.
std::optional<std::string> CMessageAction::ShowOnPage(const std::string& text, const char* levelClass,
                                                      const char* controls)
{
    ComPtr<IDispatch> documentObject;
    if (FAILED(htmlElement()->get_document(documentObject.put())) || !documentObject) return std::nullopt;
    ComPtr<IHTMLDocument2> document = documentObject.query<IHTMLDocument2>();
    ComPtr<IHTMLElement> body;
    if (!document || FAILED(document->get_body(body.put())) || !body) return std::nullopt;
    const std::string id = "vq-message-" + std::to_string(++shownMessages);
    const std::string html = "<div id=\"" + id + "\" class=\"vq-message " + levelClass +
                             "\" role=\"alertdialog\"><span class=\"vq-message-text\">" +
                             html_text::Escape(text) + "</span>" + controls + "</div>";
    if (FAILED(body->insertAdjacentHTML(BStr("beforeEnd"), BStr(html)))) {
        error_info::Take();
        return std::nullopt;
    }
    return id;
}

// An ephemeral message leaves the page by itself after a while.
void CMessageAction::RemoveLater(const std::string& id)
{
    ComPtr<IHTMLWindow2> window = element_lookup::WindowOf(htmlElement());
    if (!window) return;
    const std::string code =
        "var message=document.getElementById('" + id + "');if(message)message.outerHTML='';";
    std::int32_t timer = 0;
    const Variant language("JScript");
    if (FAILED(window->setTimeout(Variant(code), kEphemeralMilliseconds, &language, &timer)))
        error_info::Take();
}
