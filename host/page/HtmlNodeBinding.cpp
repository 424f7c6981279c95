/*
 * Binds itself to the node on construction and, on destruction, unbinds and tells PageObjects.
 * nodeDestroyed clears both pointers first, which makes that destruction do nothing.
 */
#include "host/page/HtmlNodeBinding.h"

#include "host/dom/DomNode.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"

HtmlNodeBinding::HtmlNodeBinding(HtmlPage& page, DomNode& node) : page_(&page), node_(&node)
{
    node.setBinding(this);
}

HtmlNodeBinding::~HtmlNodeBinding()
{
    if (!node_) return;
    node_->setBinding(nullptr);
    page_->objects().bindingReleased(*node_);
}

void HtmlNodeBinding::nodeDestroyed()
{
    node_ = nullptr;
    page_ = nullptr;
}
