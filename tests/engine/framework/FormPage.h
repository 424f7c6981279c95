#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/loop/EventLoop.h"
#include "host/page/HtmlPage.h"
#include "platform/browser/IHTMLElement.h"
#include "tests/engine/framework/CProbeElement.h"
#include "tests/platform/os/registry/TemporaryRegistry.h"

// A page whose XForms elements get the engine's behaviours through the
// element factory, as the browser gives them: the factory is the default
// behaviour "VQForms" and the element table names the model, the listener
// element and the test's probe element. The page records the report
// channels it is given. `body` goes into the body of a page that imports
// the XForms namespace under the prefix "xforms".
class FormPage {
public:
    explicit FormPage(const std::string& body, const std::string& url = "file:///tmp/form.html",
                      std::set<std::string> channels = {"events", "errors", "instance"});
    ~FormPage();

    HtmlPage& page() { return *page_; }
    // The page's event loop, on a virtual clock that moves only when told.
    EventLoop& loop() { return loop_; }
    ComPtr<IHTMLElement> element(const std::string& id);
    template <class I>
    ComPtr<I> behavior(const std::string& id)
    {
        return element(id).template query<I>();
    }
    // The lines of a report channel.
    std::vector<std::string> report(const std::string& channel, const std::string& argument = "");
    // Runs page script; its value as text, or "error: …".
    std::string script(const std::string& code);

    // Writes the default behaviour "VQForms" and the element table (with the
    // probe element) into the process's registry.
    static void RegisterEngine();
    // The text of a page with `body` in its body, importing the XForms
    // namespace under the prefix "xforms".
    static std::string PageText(const std::string& body);

    std::vector<std::string> messages;

private:
    TemporaryRegistry registry_;
    CProbeElement::Registration probe_;
    EventLoop loop_{EventLoop::Clock::Virtual};
    std::unique_ptr<HtmlPage> page_;
};
