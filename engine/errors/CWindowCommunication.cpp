/*
 * Runs the error page's side of the hand-shake. Init keeps the behaviour's site. The
 * document-ready notification reads the key from the page's URL, claims the model element
 * registered under that key and hands that model the page's window through put_errorDialog. Detach
 * drops the site, so any later notification finds nothing to report. The registrar object adds the
 * class to the class table under a versioned and an unversioned ProgID when statics are built, and
 * removes it when they are destroyed.
 */
#include "engine/errors/CWindowCommunication.h"

#include "engine/errors/ErrorWindowRegistry.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_WindowCommunication,
                              {std::string(kWindowCommunicationProgId) + ".1", kWindowCommunicationProgId},
                              class_table::CreatorOf<CWindowCommunication>());
    }
    ~Registrar() { class_table::Unregister(CLSID_WindowCommunication); }
} registrar;

}  // namespace

HRESULT CWindowCommunication::Init(IElementBehaviorSite* site)
{
    site_ = site;
    return S_OK;
}

HRESULT CWindowCommunication::Notify(std::int32_t event, Variant*)
{
    if (event == BEHAVIOREVENT_DOCUMENTREADY) ReportWindowToModel();
    return S_OK;
}

HRESULT CWindowCommunication::Detach()
{
    site_.reset();
    return S_OK;
}

// The key is the text after the first "?" of the page's URL; a page without
// one, or with a key nobody registered, reports nothing.
void CWindowCommunication::ReportWindowToModel()
{
    ComPtr<IHTMLElement> element;
    // Any missing piece ends the hand-shake quietly, and the model's errors stay queued.
    if (!site_ || FAILED(site_->GetElement(element.put())) || !element) return;
    ComPtr<IDispatch> documentObject;
    element->get_document(documentObject.put());
    ComPtr<IHTMLDocument2> document = documentObject.query<IHTMLDocument2>();
    ComPtr<IHTMLWindow2> window;
    BStr url;
    if (!document || FAILED(document->get_parentWindow(window.put())) || !window ||
        FAILED(document->get_URL(&url)))
        return;
    const std::string& text = url.str();
    const std::size_t question = text.find('?');
    if (question == std::string::npos) return;
    // Claim removes the entry, so a second ready notification for the same URL finds nothing and
    // hands over no window.
    ComPtr<IHTMLElement> modelElement = error_window_registry::Claim(text.substr(question + 1));
    if (ComPtr<IXFormsModel> model = modelElement.query<IXFormsModel>()) model->put_errorDialog(window.get());
}
