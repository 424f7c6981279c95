#pragma once
#include <map>
#include <string>
#include <vector>

#include "host/behaviors/CElementBehaviorSite.h"
#include "host/css/StyleDeclarations.h"
#include "host/events/EventListeners.h"
#include "host/page/HtmlDomNode.h"
#include "host/page/HtmlNodeBinding.h"
#include "host/page/IHtmlNodeAccess.h"
#include "host/script/IScriptObjectSlot.h"
#include "platform/browser/IElementBehavior.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLElement2.h"
#include "platform/browser/IHTMLElement3.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/IConnectionPoint.h"

class DomElement;

// An element of the page as components and script reach it. Asked for an
// interface it does not have, it hands out that of the first behaviour
// attached to it that has it; by name, its own members come first, then
// those of its form control role, then those of its behaviours.
class CHTMLElement final : public ComObject<IHTMLElement, IHTMLElement2, IHTMLElement3, HtmlDomNode,
                                            IHtmlNodeAccess, IConnectionPointContainer, IScriptObjectSlot>,
                           public HtmlNodeBinding {
public:
    struct AttachedBehavior {
        std::int32_t cookie;
        ComPtr<IElementBehavior> behavior;
        ComPtr<CElementBehaviorSite> site;
        bool contentReadySent = false;
        bool documentReadySent = false;
    };

    CHTMLElement(HtmlPage& page, DomElement& element);

    static const DispatchTable<CHTMLElement>& Members();
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

    // IHTMLElement
    HRESULT get_tagName(BStr* name) override;
    HRESULT get_id(BStr* id) override;
    HRESULT put_id(const BStr& id) override;
    HRESULT get_className(BStr* name) override;
    HRESULT put_className(const BStr& name) override;
    HRESULT get_title(BStr* title) override;
    HRESULT put_title(const BStr& title) override;
    HRESULT get_parentElement(IHTMLElement** parent) override;
    HRESULT get_document(IDispatch** document) override;
    HRESULT get_style(IHTMLStyle** style) override;
    HRESULT get_innerHTML(BStr* html) override;
    HRESULT put_innerHTML(const BStr& html) override;
    HRESULT get_innerText(BStr* text) override;
    HRESULT put_innerText(const BStr& text) override;
    HRESULT get_outerHTML(BStr* html) override;
    HRESULT put_outerHTML(const BStr& html) override;
    HRESULT insertAdjacentHTML(const BStr& where, const BStr& html) override;
    HRESULT getAttribute(const BStr& name, std::int32_t flags, Variant* value) override;
    HRESULT setAttribute(const BStr& name, const Variant& value, std::int32_t flags) override;
    HRESULT removeAttribute(const BStr& name, std::int32_t flags, VARIANT_BOOL* removed) override;
    HRESULT get_all(IHTMLElementCollection** all) override;
    HRESULT get_children(IHTMLElementCollection** children) override;
    HRESULT get_sourceIndex(std::int32_t* index) override;
    // The descendant elements whose tag name matches ("*": all), live.
    HRESULT getElementsByTagName(const BStr& name, IHTMLElementCollection** elements);
    HRESULT get_offsetLeft(std::int32_t* pixels) override;
    HRESULT get_offsetTop(std::int32_t* pixels) override;
    HRESULT get_offsetWidth(std::int32_t* pixels) override;
    HRESULT get_offsetHeight(std::int32_t* pixels) override;
    HRESULT click() override;

    // IHTMLElement2
    HRESULT addBehavior(const BStr& url, const Variant* factory, std::int32_t* cookie) override;
    HRESULT removeBehavior(std::int32_t cookie, VARIANT_BOOL* removed) override;
    HRESULT get_readyStateValue(std::int32_t* state) override;
    HRESULT get_runtimeStyle(IHTMLStyle** style) override;
    HRESULT setExpression(const BStr& property, const BStr& expression, const BStr& language) override;
    HRESULT attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached) override;
    HRESULT detachEvent(const BStr& event, IDispatch* handler) override;
    HRESULT focus() override;
    HRESULT blur() override;
    HRESULT get_clientWidth(std::int32_t* pixels) override;
    HRESULT get_clientHeight(std::int32_t* pixels) override;

    // IHTMLElement3
    HRESULT fireEvent(const BStr& event, const Variant* eventObject, VARIANT_BOOL* notCancelled) override;
    HRESULT get_disabled(VARIANT_BOOL* disabled) override;
    HRESULT put_disabled(VARIANT_BOOL disabled) override;
    HRESULT setActive() override;

    // IConnectionPointContainer: the element's default event source.
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override;

    // IHtmlNodeAccess
    DomNode* domNode() override;
    HtmlPage* page() override { return boundPage(); }

    // IScriptObjectSlot: script reaches elements by the thousand.
    ScriptObjectSlot& scriptObjectSlot() override { return scriptObjectSlot_; }

    // Null once the page is gone.
    DomElement* element() const;
    EventListeners& listeners() { return listeners_; }
    // The handler that the element's "on…" attribute holds, compiled by the
    // page's script (null when there is none or it does not compile).
    ComPtr<IDispatch> inlineHandler(const std::string& type);

    const StyleDeclarations& runtimeStyle() const { return runtimeStyle_; }
    void setRuntimeStyle(const StyleDeclarations& style);

    std::vector<AttachedBehavior>& behaviors() { return behaviors_; }
    // Keeps the element's object (and so its state) until the page unloads.
    void pin();

protected:
    HRESULT QueryOtherInterface(const IID& iid, void** object) override;

private:
    struct CompiledHandler {
        std::string source;
        ComPtr<IDispatch> handler;
    };
    struct ForwardedMember {
        ComPtr<IDispatch> target;
        DISPID id;
    };
    static constexpr DISPID firstForwardedId = 0x40000000;

    // The place of a behaviour's member in forwardedMembers_, added when new.
    std::size_t forwardedIndex(const ComPtr<IDispatch>& target, DISPID id);

    ScriptObjectSlot scriptObjectSlot_;
    EventListeners listeners_;
    StyleDeclarations runtimeStyle_;
    std::vector<AttachedBehavior> behaviors_;
    std::map<std::string, CompiledHandler> compiledHandlers_;
    std::vector<ForwardedMember> forwardedMembers_;
    bool pinned_ = false;
};
