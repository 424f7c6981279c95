/*
 * The document object that script and components see. It holds a raw pointer to its page and
 * answers every call by going to the page's document tree, its objects and its script engine.
 * Dispatch tries the fixed member table first, then the "on…" handler properties kept in the
 * document's own EventListeners. close nulls the page and clears the listeners, so every member
 * guarded by checkPage then fails with E_UNEXPECTED. Collections made here read the page through
 * the document at each use rather than keeping it.
 */
#include "host/page/CHTMLDocument.h"

#include <memory>

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/events/CHTMLEventObj.h"
#include "host/events/HtmlEventNames.h"
#include "host/html/HtmlParser.h"
#include "host/page/CHTMLElement.h"
#include "host/page/CHTMLElementCollection.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "host/script/ScriptEngine.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/IDispatchEx.h"

namespace {

using Self = CHTMLDocument;
using Table = DispatchTable<Self>;

}  // namespace

// The table is built once and shared by every document. DISPIDs 1 to 18 must stay clear of the
// EventListeners handler-property range that Invoke checks first.
const DispatchTable<CHTMLDocument>& CHTMLDocument::Members()
{
    using dispatch::Getter;
    using dispatch::Method;
    static const Table table{
        {1, "parentWindow", Getter(&Self::get_parentWindow)},
        {2, "Script", Getter(&Self::get_Script)},
        {3, "body", Getter(&Self::get_body)},
        {4, "all", Getter(&Self::get_all)},
        {5, "URL", dispatch::Property(&Self::get_URL, &Self::put_URL)},
        {6, "title", Getter(&Self::get_title)},
        {7, "readyState", Getter(&Self::get_readyState)},
        {8, "createElement", Method(&Self::createElement)},
        // Without a URL a sheet of its own; without an index the first.
        {9, "createStyleSheet", Method(&Self::createStyleSheet, {Variant(""), Variant(0)})},
        {10, "activeElement", Getter(&Self::get_activeElement)},
        {11, "getElementById", Method(&Self::getElementById)},
        {12, "getElementsByTagName", Method(&Self::getElementsByTagName)},
        {13, "documentElement", Getter(&Self::get_documentElement)},
        {14, "uniqueID", Getter(&Self::get_uniqueID)},
        {15, "attachEvent", Method(&Self::attachEvent)},
        {16, "detachEvent", Method(&Self::detachEvent)},
        {17, "createEventObject", Method(&Self::createEventObject)},
        {18, "focus", Method(&Self::focus)},
    };
    return table;
}

HRESULT CHTMLDocument::GetIDsOfNames(const std::string& name, DISPID* id)
{
    if (!id) return E_POINTER;
    // Fixed members take precedence, so a handler property can never hide a built-in name.
    if (SUCCEEDED(Members().idOfName(name, id))) return S_OK;
    if (listeners_.handlerPropertyId(name, id)) return S_OK;
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CHTMLDocument::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                              Variant* result)
{
    Variant ignored;
    if (!result) result = &ignored;
    // Ids in the handler range go to the listeners before the table, so handler properties keep
    // working on a document with no page.
    if (id >= EventListeners::firstHandlerPropertyId && id <= EventListeners::lastHandlerPropertyId)
        return listeners_.invokeHandlerProperty(id, flags, arguments, result);
    return Members().invoke(*this, id, flags, arguments, result);
}

HRESULT CHTMLDocument::checkPage() const
{
    // Every guarded member calls this first. After close, each one returns E_UNEXPECTED with this
    // message.
    return page_ ? S_OK : error_info::Fail(E_UNEXPECTED, "the page of this document is gone");
}

void CHTMLDocument::close()
{
    // Listeners are cleared along with the page, so no handler of the unloaded page stays
    // referenced.
    page_ = nullptr;
    listeners_.clear();
}

HRESULT CHTMLDocument::get_parentWindow(IHTMLWindow2** window)
{
    if (!window) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *window = ComPtr<IHTMLWindow2>(&page_->windowObject()).detach();
    return S_OK;
}

HRESULT CHTMLDocument::get_Script(IDispatch** script)
{
    if (!script) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    ComPtr<IDispatchEx> global;
    // The result is copied out whatever global returned, so a failure passes its HRESULT on with
    // whatever global left behind.
    HRESULT hr = page_->script().global(&global);
    *script = ComPtr<IDispatch>(global).detach();
    return hr;
}

HRESULT CHTMLDocument::get_body(IHTMLElement** body)
{
    if (!body) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *body = page_->objects().element(page_->document().body()).detach();
    return *body ? S_OK : S_FALSE;
}

HRESULT CHTMLDocument::get_all(IHTMLElementCollection** all)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    // A descendant collection named "*", the same as getElementsByTagName("*").
    return getElementsByTagName(BStr("*"), all);
}

HRESULT CHTMLDocument::get_URL(BStr* url)
{
    if (!url) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *url = BStr(page_->url());
    return S_OK;
}

HRESULT CHTMLDocument::put_URL(const BStr& url)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    // Setting the URL asks the page to navigate and does not change the value get_URL reports now.
    return page_->requestNavigation(url.str());
}

HRESULT CHTMLDocument::get_title(BStr* title)
{
    if (!title) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    // Only the first title element counts. With none the title is the empty string.
    const std::vector<DomElement*> titles = page_->document().getElementsByTagName("title");
    *title = BStr(titles.empty() ? std::string() : titles.front()->innerText());
    return S_OK;
}

HRESULT CHTMLDocument::get_readyState(BStr* state)
{
    if (!state) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *state = BStr(page_->isLoaded() ? "complete" : "loading");
    return S_OK;
}

// The element is made by parsing its start tag, so a prefix resolves as it
// would in the page.
HRESULT CHTMLDocument::createElement(const BStr& tagName, IHTMLElement** element)
{
    if (!element) return E_POINTER;
    *element = nullptr;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    const std::string& name = tagName.str();
    // The name goes into markup unescaped, so any character that could end the tag or add an
    // attribute is refused first. For example, "a b" or "x>" fails with E_INVALIDARG.
    if (name.empty() || name.find_first_of("<> \t\n\"'/=") != std::string::npos)
        return error_info::Fail(E_INVALIDARG, "createElement: \"" + name + "\" is not a tag name");
    DomDocument& document = page_->document();
    // The body is the parse context. For "xf:input" the parser gets "<xf:input></xf:input>".
    auto nodes = HtmlParser::parseFragment(document, "<" + name + "></" + name + ">", document.body());
    // The parser may not produce an element, for example for names it treats as something else.
    // That is reported as a plain failure.
    if (nodes.empty() || !nodes.front()->isElement()) return error_info::Fail(E_FAIL, "createElement failed");
    DomElement& created = *nodes.front()->asElement();
    // The reference to the element is taken while the parsed node is still in nodes, and the
    // wrapper is obtained before ownership moves.
    ComPtr<CHTMLElement> object = page_->objects().elementObject(created);
    // The parsed node belongs to no tree, so the page's objects take ownership to keep the element
    // alive while it is detached.
    page_->objects().keepDetached(std::move(nodes.front()));
    *element = ComPtr<IHTMLElement>(object).detach();
    return S_OK;
}

// A headless page applies no style: the sheet is kept as a link in the head
// (at the index asked for) for a live view to load.
HRESULT CHTMLDocument::createStyleSheet(const BStr& url, std::int32_t index, IDispatch** sheet)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    DomDocument& document = page_->document();
    // The URL becomes an attribute value, so its length is charged against the document's text
    // allowance first.
    if (!document.textMemory().allows(url.str().size()))
        return error_info::Fail(E_OUTOFMEMORY, document.textMemory().refusal("createStyleSheet"));
    const std::vector<DomElement*> heads = document.getElementsByTagName("head");
    // The head is preferred, then the root element, and last the document node itself for a page
    // that has neither.
    DomNode* container = heads.empty() ? static_cast<DomNode*>(document.documentElement()) : heads.front();
    if (!container) container = &document;
    std::vector<DomAttribute> attributes{{"rel", "stylesheet"}};
    // An empty URL gives a link with no href.
    if (!url.str().empty()) attributes.push_back({"href", url.str()});
    auto link =
        std::make_unique<DomElement>(document, std::string(), "link", std::string(), std::move(attributes));
    DomNode* reference = nullptr;
    // The index counts children of the container. For example, index 1 with children A, B, C walks
    // to B, so the link goes before B. An index that is negative or not below the child count
    // leaves no reference node.
    if (index >= 0 && static_cast<std::size_t>(index) < container->childCount()) {
        reference = container->firstChild();
        for (std::int32_t i = 0; i < index; ++i) reference = reference->nextSibling();
    }
    DomElement& inserted = static_cast<DomElement&>(*container->insertBefore(std::move(link), reference));
    // The sheet pointer is optional. Without it the link is still inserted and S_OK returned.
    if (sheet) *sheet = ComPtr<IDispatch>(page_->objects().element(&inserted)).detach();
    return S_OK;
}

HRESULT CHTMLDocument::get_activeElement(IHTMLElement** element)
{
    if (!element) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    ComPtr<IHTMLElement> active(page_->activeElement());
    // With no active element the body is reported, and S_FALSE comes only when there is no body
    // either.
    if (!active) active = page_->objects().element(page_->document().body());
    *element = active.detach();
    return *element ? S_OK : S_FALSE;
}

HRESULT CHTMLDocument::getElementById(const BStr& id, IHTMLElement** element)
{
    if (!element) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *element = page_->objects().element(page_->document().getElementById(id.str())).detach();
    return *element ? S_OK : S_FALSE;
}

HRESULT CHTMLDocument::getElementsByTagName(const BStr& name, IHTMLElementCollection** elements)
{
    if (!elements) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    // The lambdas capture the raw document pointer. root also holds a counted reference to the
    // document, which keeps that pointer valid for the collection's lifetime.
    CHTMLDocument* self = this;
    CHTMLElementCollection::Root root{
        ComPtr<IUnknown>(static_cast<IHTMLDocument2*>(this)), [self] { return self->page_; },
        [self]() -> DomNode* { return self->page_ ? &self->page_->document() : nullptr; }};
    *elements = ComPtr<IHTMLElementCollection>(
                    MakeObject<CHTMLElementCollection>(
                        std::move(root), CHTMLElementCollection::Listing::Descendants, name.str()))
                    .detach();
    return S_OK;
}

HRESULT CHTMLDocument::get_documentElement(IHTMLElement** element)
{
    if (!element) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *element = page_->objects().element(page_->document().documentElement()).detach();
    return *element ? S_OK : S_FALSE;
}

HRESULT CHTMLDocument::get_uniqueID(BStr* id)
{
    if (!id) return E_POINTER;
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    *id = BStr(page_->document().allocateUniqueID());
    return S_OK;
}

HRESULT CHTMLDocument::attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached)
{
    if (HRESULT hr = checkPage(); FAILED(hr)) return hr;
    // Attaching needs the page, while detaching works on the listeners alone, even after close.
    return listeners_.attachEvent(event, handler, attached);
}

HRESULT CHTMLDocument::detachEvent(const BStr& event, IDispatch* handler)
{
    return listeners_.detachEvent(event, handler);
}

HRESULT CHTMLDocument::createEventObject(const Variant* model, IHTMLEventObj** event)
{
    if (!event) return E_POINTER;
    // Needs no page. The new event object is blank unless a model is given.
    ComPtr<CHTMLEventObj> created = MakeObject<CHTMLEventObj>();
    if (model && model->type() == VT_DISPATCH) {
        ComPtr<IHTMLEventObj> preset = ComPtr<IDispatch>(model->asDispatch()).query<IHTMLEventObj>();
        // Only a model that is this program's own event object is copied. Any other dispatch
        // object, or a non-dispatch variant, leaves the new object blank.
        if (auto* known = dynamic_cast<CHTMLEventObj*>(preset.get())) created->copyFrom(*known);
    }
    *event = ComPtr<IHTMLEventObj>(created).detach();
    return S_OK;
}

HRESULT CHTMLDocument::focus()
{
    // Nothing receives focus; the result only says whether the page is still there.
    return checkPage();
}
