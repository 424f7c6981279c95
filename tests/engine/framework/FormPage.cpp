/*
 * Builds a page that loads with the forms engine attached, for tests to drive. The constructor
 * first writes the engine's registry entries into the process's registry view. It then makes the
 * page on the test's loop, routes its messages into messages, chooses which diagnostic channels
 * record, loads the wrapped body and lets the loop settle; the destructor unloads. The helpers
 * reach the loaded page: element looks up by id, report splits a diagnostic report into lines, and
 * script runs JavaScript in the window and returns its result as text.
 */
#include "tests/engine/framework/FormPage.h"

#include <sstream>
#include <tuple>

#include "engine/controls/RendererClassIds.h"
#include "engine/framework/CElementFactory.h"
#include "engine/framework/CEventListenerElement.h"
#include "engine/framework/ElementClassIds.h"
#include "engine/model/CBind.h"
#include "engine/model/CInstance.h"
#include "engine/model/CModel.h"
#include "engine/model/RenderingRegistry.h"
#include "host/dom/DomElement.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/PageObjects.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

// The default behaviour "VQForms" and the element table, as the engine's
// registration writes them, with the test's probe element.
void FormPage::RegisterEngine()
{
    const RegistryKey machine = Registry::Process().root(RegistryRoot::LocalMachine);
    RegistryKey key;
    machine.create("Software\\Microsoft\\Internet Explorer\\Default Behaviors", &key);
    // The value names the element factory's class as "CLSID:" followed by its id text; the IMPORT
    // in PageText refers to this behaviour as #default#vqforms.
    key.setValue("VQForms", RegistryValue::String("CLSID:" + std::string(kElementFactoryClassIdText)));
    // Maps each element name the engine handles, including the test's probe element, to the class
    // registered for it.
    const std::pair<const char*, CLSID> elements[] = {{"model", CLSID_Model},
                                                      {"instance", CLSID_Instance},
                                                      {"bind", CLSID_Bind},
                                                      {"listener", CLSID_EventListenerElement},
                                                      {"schema", CLSID_SchemaWrapper},
                                                      {"extension", CLSID_Extension},
                                                      {"probe", CLSID_ProbeElement},
                                                      {"input", CLSID_Input},
                                                      {"secret", CLSID_Secret},
                                                      {"textarea", CLSID_TextArea},
                                                      {"range", CLSID_Range},
                                                      {"output", CLSID_Output},
                                                      {"upload", CLSID_Upload},
                                                      {"filename", CLSID_Filename},
                                                      {"mediatype", CLSID_Mediatype},
                                                      {"trigger", CLSID_Trigger},
                                                      {"submit", CLSID_Submit},
                                                      {"label", CLSID_XFormsLabel},
                                                      {"hint", CLSID_Hint},
                                                      {"help", CLSID_XFormsHelp},
                                                      {"alert", CLSID_Alert},
                                                      {"select1", CLSID_SelectOne},
                                                      {"select", CLSID_SelectMany},
                                                      {"item", CLSID_SelectItem},
                                                      {"itemset", CLSID_SelectItemset},
                                                      {"select-end", CLSID_SelectEnd},
                                                      {"value", CLSID_SelectValue},
                                                      {"copy", CLSID_SelectCopy},
                                                      {"choices", CLSID_SelectChoices},
                                                      {"repeat", CLSID_Repeat},
                                                      {"repeat-item", CLSID_RepeatItem},
                                                      {"erdicotr", CLSID_WindowCommunication},
                                                      {"action", CLSID_ActionAction},
                                                      {"setvalue", CLSID_SetValue},
                                                      {"setindex", CLSID_SetIndex},
                                                      {"insert", CLSID_Insert},
                                                      {"delete", CLSID_Delete},
                                                      {"duplicate", CLSID_DuplicateAction},
                                                      {"destroy", CLSID_DestroyAction},
                                                      {"message", CLSID_MessageAction}};
    for (const auto& [name, clsid] : elements) {
        // One key per name under the element table, with key reused on each pass; the class goes
        // in as its string form under clsid.
        machine.create(std::string(CElementFactory::kElementTableKey) + "\\" + name, &key);
        key.setValue("clsid", RegistryValue::String(clsid.toString()));
        // Instance data, inline schemas and extensions are literal text to the page's parser.
        if (std::string(name) == "instance" || std::string(name) == "schema" ||
            std::string(name) == "extension")
            key.setValue("content", RegistryValue::Dword(1));
    }
    // The renders table rows of the controls above, as formcore ships them.
    const std::string xsd = "@http://www.w3.org/2001/XMLSchema";
    // Each row is control, appearance, datatype and renderer class; input has a default row plus
    // boolean rows for the default and full appearances, while upload has rows only for the two
    // binary datatypes.
    const std::tuple<const char*, const char*, std::string, CLSID> renders[] = {
        {"input", "default", "default", CLSID_FullInputRender},
        {"input", "default", "boolean" + xsd, CLSID_BooleanInput},
        {"input", "full", "boolean" + xsd, CLSID_FullInputRender},
        {"secret", "default", "default", CLSID_FullSecretRender},
        {"output", "default", "default", CLSID_OutputRender},
        {"textarea", "default", "default", CLSID_TextAreaInput},
        {"trigger", "default", "default", CLSID_TriggerRender},
        {"trigger", "minimal", "default", CLSID_MinimalTrigger},
        {"upload", "default", "base64Binary" + xsd, CLSID_TriggerRender},
        {"upload", "default", "hexBinary" + xsd, CLSID_TriggerRender},
        {"submit", "default", "default", CLSID_TriggerRender},
        {"range", "default", "default", CLSID_FullInputRender},
        {"select1", "default", "default", CLSID_CompactSelectOne},
        {"select1", "minimal", "default", CLSID_CompactSelectOne},
        {"select1", "full", "default", CLSID_FullSelectOne},
        {"select", "default", "default", CLSID_CompactSelectMany},
        {"select", "full", "default", CLSID_FullSelectMany},
    };
    for (const auto& [control, appearance, datatype, clsid] : renders) {
        machine.create(std::string(RenderingRegistry::kRendersTableKey) + "\\" + control + "\\" + appearance +
                           "\\" + datatype,
                       &key);
        key.setValue("", RegistryValue::String(clsid.toString()));
    }
}

std::string FormPage::PageText(const std::string& body)
{
    // Declares the xforms and js prefixes on the root, imports the xforms namespace with the
    // default behaviour registered by RegisterEngine, and places body unchanged inside the body
    // element.
    return "<html xmlns:xforms=\"http://www.w3.org/2002/xforms\" "
           "xmlns:js=\"http://vqforms.org/xforms/js\"><head>"
           "<?IMPORT namespace=\"xforms\" implementation=\"#default#vqforms\"?></head><body>" +
           body + "</body></html>";
}

FormPage::FormPage(const std::string& body, const std::string& url, std::set<std::string> channels)
{
    // Runs before the page is created, so the entries are in place for the whole load.
    RegisterEngine();
    page_ = std::make_unique<HtmlPage>(loop_, url);
    // The sink is set before load, so messages raised while the page loads, such as alerts from
    // its script, land in messages too.
    page_->setMessageSink([this](const std::string& message) { messages.push_back(message); });
    // Channels are chosen before loading, so recording is already set for the whole load.
    page_->diagnostics().record(std::move(channels));
    page_->load(PageText(body));
    // Lets the loop settle before the constructor returns, so tests start on the loaded page.
    loop_.settle();
}

FormPage::~FormPage()
{
    // Unloads while every member is still alive, since the destructor body runs before members are
    // destroyed.
    page_->unload();
}

ComPtr<IHTMLElement> FormPage::element(const std::string& id)
{
    // getElementById gives the document's element, which the page's object table turns into its
    // IHTMLElement.
    return page_->objects().element(page_->document().getElementById(id));
}

std::vector<std::string> FormPage::report(const std::string& channel, const std::string& argument)
{
    std::vector<std::string> lines;
    // Splits the report on newlines with getline: "a\nb\n" gives two lines, with no empty one for
    // the final newline, and an empty report gives none.
    std::istringstream text(page_->diagnostics().report(channel, argument));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::string FormPage::script(const std::string& code)
{
    Variant result;
    // Runs the code as JavaScript in the page's window.
    HRESULT hr = page_->windowObject().execScript(BStr(code), BStr("JavaScript"), &result);
    // A failure returns "error: " followed by the text taken from the current error information.
    if (FAILED(hr)) return "error: " + error_info::Take();
    Variant text;
    // A result that will not convert to a string gives "<not text>"; otherwise its string form is
    // returned.
    if (FAILED(result.changeType(VT_BSTR, text))) return "<not text>";
    return text.asString().str();
}
