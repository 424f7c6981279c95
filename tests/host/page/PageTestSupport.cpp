/*
 * Builds a page on a virtual-clock event loop and keeps every message its sink delivers. Tests can
 * fetch element wrappers by id, or read a dispatch property as text.
 */
#include "tests/host/page/PageTestSupport.h"

#include "host/dom/DomElement.h"
#include "host/page/PageObjects.h"

LoadedPage::LoadedPage(std::string_view html, std::string url)
    : page(std::make_unique<HtmlPage>(loop, std::move(url)))
{
    // The sink is set before load, so messages raised while loading are kept too.
    page->setMessageSink([this](const std::string& message) { messages.push_back(message); });
    page->load(html);
}

ComPtr<IHTMLElement> LoadedPage::element(const std::string& id)
{
    return page->objects().element(page->document().getElementById(id));
}

std::string PropertyText(IDispatch* object, const std::string& name)
{
    Variant value;
    // A failed read or conversion comes back as a marker string, so an assertion on the text shows
    // which step failed.
    if (FAILED(InvokeByName(object, name, DISPATCH_PROPERTYGET, {}, &value))) return "<failed>";
    Variant text;
    if (FAILED(value.changeType(VT_BSTR, text))) return "<not text>";
    return text.asString().str();
}
