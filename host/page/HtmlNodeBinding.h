#pragma once
#include "host/dom/DomNodeBinding.h"

class DomNode;
class HtmlPage;

// The link between a node object and its tree node. The node is bound to one
// object at a time (identity); when the object goes, the binding is undone
// and a subtree taken out of the tree that nobody can reach any more is
// freed. When the node goes first (its page unloaded), the object becomes
// inert: its calls fail instead of reaching freed memory.
class HtmlNodeBinding : public DomNodeBinding {
public:
    HtmlNodeBinding(HtmlPage& page, DomNode& node);
    HtmlNodeBinding(const HtmlNodeBinding&) = delete;
    HtmlNodeBinding& operator=(const HtmlNodeBinding&) = delete;

    DomNode* boundNode() const { return node_; }
    HtmlPage* boundPage() const { return page_; }

    void nodeDestroyed() override;

protected:
    ~HtmlNodeBinding();

private:
    HtmlPage* page_;
    DomNode* node_;
};
