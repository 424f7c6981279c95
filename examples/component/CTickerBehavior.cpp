/*
 * Counts timer ticks on an element and shows the count as its text. Init only keeps the site. The
 * document-ready notification shows the count and schedules a one-shot timeout, and each tick
 * schedules the next one, so ticking repeats until Detach clears the pending timeout and drops the
 * site. Script calls reset and reads ticks through the Members table.
 */
#include "examples/component/CTickerBehavior.h"

#include <cstdlib>

#include "platform/browser/IElementBehaviorSite.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLWindow2.h"

namespace {

// Milliseconds used when the interval attribute is missing, not a number or not positive.
constexpr std::int32_t kDefaultInterval = 1000;

// The timer's callback: its default member ticks the behaviour.
class CTickCallback final : public ComObject<IDispatch> {
public:
    explicit CTickCallback(CTickerBehavior& ticker) : ticker_(&ticker) {}

    // Every name maps to the default member, and Invoke ticks whatever id it gets, which is how a
    // timeout calls it.
    HRESULT GetIDsOfNames(const std::string&, DISPID* id) override
    {
        *id = DISPID_VALUE;
        return S_OK;
    }
    HRESULT Invoke(DISPID, std::uint16_t, const DispatchArguments&, Variant*) override
    {
        ticker_->tick();
        return S_OK;
    }

private:
    ComPtr<CTickerBehavior> ticker_;
};

ComPtr<IHTMLElement> ElementOf(IElementBehaviorSite* site)
{
    ComPtr<IHTMLElement> element;
    if (site) site->GetElement(element.put());
    return element;
}

}  // namespace

const DispatchTable<CTickerBehavior>& CTickerBehavior::Members()
{
    static const DispatchTable<CTickerBehavior> table{
        {1, "reset",
         [](CTickerBehavior& self, std::uint16_t, const DispatchArguments&, Variant*) {
             self.reset();
             return S_OK;
         },
         DispatchMemberKind::Method},
        {2, "ticks",
         [](CTickerBehavior& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = Variant(self.ticks_);
             return S_OK;
         }},
    };
    return table;
}

HRESULT CTickerBehavior::Init(IElementBehaviorSite* site)
{
    site_ = ComPtr<IElementBehaviorSite>(site);
    return S_OK;
}

// The count starts once the page is complete.
HRESULT CTickerBehavior::Notify(std::int32_t event, Variant*)
{
    if (event != BEHAVIOREVENT_DOCUMENTREADY) return S_OK;
    show();
    scheduleTick();
    return S_OK;
}

HRESULT CTickerBehavior::Detach()
{
    // Only a pending timer is cleared; dropping the site afterwards makes show and scheduleTick do
    // nothing.
    if (ComPtr<IHTMLWindow2> page = window(); page && timer_) page->clearTimeout(timer_);
    timer_ = 0;
    site_.reset();
    return S_OK;
}

void CTickerBehavior::tick()
{
    // The timeout that called this has fired, so its id is cleared before scheduleTick stores the
    // next.
    timer_ = 0;
    ++ticks_;
    show();
    scheduleTick();
}

void CTickerBehavior::reset()
{
    ticks_ = 0;
    show();
}

void CTickerBehavior::show()
{
    if (ComPtr<IHTMLElement> element = ElementOf(site_.get()))
        element->put_innerText(BStr("ticks: " + std::to_string(ticks_)));
}

void CTickerBehavior::scheduleTick()
{
    ComPtr<IHTMLElement> element = ElementOf(site_.get());
    ComPtr<IHTMLWindow2> page = window();
    if (!element || !page) return;
    Variant interval;
    element->getAttribute(BStr("interval"), 0, &interval);
    // For example, interval="250" waits 250 ms, while "abc" or "-5" parse to 0 or less and fall
    // back to 1000.
    const long milliseconds =
        interval.type() == VT_BSTR ? std::strtol(interval.asString().c_str(), nullptr, 10) : 0;
    const Variant callback(ComPtr<IDispatch>(MakeObject<CTickCallback>(*this)));
    page->setTimeout(callback, milliseconds > 0 ? static_cast<std::int32_t>(milliseconds) : kDefaultInterval,
                     nullptr, &timer_);
}

ComPtr<IHTMLWindow2> CTickerBehavior::window() const
{
    ComPtr<IHTMLElement> element = ElementOf(site_.get());
    ComPtr<IDispatch> document;
    if (!element || FAILED(element->get_document(document.put()))) return nullptr;
    ComPtr<IHTMLWindow2> page;
    if (ComPtr<IHTMLDocument2> html = document.query<IHTMLDocument2>()) html->get_parentWindow(page.put());
    return page;
}
