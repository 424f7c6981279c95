/*
 * Wraps a text, comment or processing-instruction node for script. HtmlNodeBinding holds the page
 * and the node. domNode and page hand back whatever that binding holds now, so they can be null
 * once the binding is gone.
 */
#pragma once
#include "host/page/HtmlDomNode.h"
#include "host/page/HtmlNodeBinding.h"
#include "host/page/IHtmlNodeAccess.h"
#include "platform/com/ComObject.h"

// A text, comment or processing instruction node of the page.
class CHTMLDOMTextNode final : public ComObject<HtmlDomNode, IHtmlNodeAccess>, public HtmlNodeBinding {
public:
    CHTMLDOMTextNode(HtmlPage& page, DomNode& node) : HtmlNodeBinding(page, node) {}

    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

    DomNode* domNode() override { return boundNode(); }
    HtmlPage* page() override { return boundPage(); }
};
