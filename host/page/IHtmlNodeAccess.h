#pragma once
#include "platform/com/IUnknown.h"

class DomNode;
class HtmlPage;

// Answered by the page's own node objects only: the tree node behind an
// object that components hand back (appendChild's child, a reference node).
struct IHtmlNodeAccess : IUnknown {
    static constexpr IID iid{0x3b1a0160, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60}};
    using Base = IUnknown;

    // Null once the node is gone.
    virtual DomNode* domNode() = 0;
    virtual HtmlPage* page() = 0;

protected:
    ~IHtmlNodeAccess() = default;
};
