/*
 * Hands out one object per DOM node, reusing the binding a node already carries, and owns subtrees
 * taken out of the document until no node in them is bound. A subtree is checked when it is kept,
 * and, after a binding goes, by one posted pass over all kept roots.
 */
#include "host/page/PageObjects.h"

#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/page/CHTMLDOMTextNode.h"
#include "host/page/CHTMLElement.h"
#include "host/page/HtmlPage.h"
#include "host/page/IHtmlNodeAccess.h"

PageObjects::PageObjects(HtmlPage& page) : page_(page) {}

PageObjects::~PageObjects() = default;

ComPtr<CHTMLElement> PageObjects::elementObject(DomElement& element)
{
    // An existing binding is taken as the element's CHTMLElement; a new object is made only when
    // there is none.
    if (DomNodeBinding* binding = element.binding())
        return ComPtr<CHTMLElement>(static_cast<CHTMLElement*>(binding));
    return MakeObject<CHTMLElement>(page_, element);
}

ComPtr<IHTMLElement> PageObjects::element(DomElement* element)
{
    if (!element) return nullptr;
    return ComPtr<IHTMLElement>(elementObject(*element));
}

ComPtr<IHTMLDOMNode> PageObjects::nodeObject(DomNode* node)
{
    // Elements go through elementObject; other nodes get a CHTMLDOMTextNode.
    if (!node || node->nodeType() == DomNodeType::Document) return nullptr;
    if (DomElement* element = node->asElement()) return ComPtr<IHTMLDOMNode>(elementObject(*element));
    if (DomNodeBinding* binding = node->binding())
        return ComPtr<IHTMLDOMNode>(static_cast<CHTMLDOMTextNode*>(binding));
    return ComPtr<IHTMLDOMNode>(MakeObject<CHTMLDOMTextNode>(page_, *node));
}

DomNode* PageObjects::nodeOf(IUnknown* object) const
{
    ComPtr<IHtmlNodeAccess> access = ComPtr<IUnknown>(object).query<IHtmlNodeAccess>();
    // An object of another page yields null, not a node of a different tree.
    if (!access || access->page() != &page_) return nullptr;
    return access->domNode();
}

void PageObjects::keepDetached(std::unique_ptr<DomNode> root)
{
    if (!root) return;
    DomNode& kept = *root;
    // Keyed by root address, which takeDetached looks up; an unbound subtree is freed on arrival.
    detached_[&kept] = std::move(root);
    collectIfUnreachable(kept);
}

void PageObjects::keepDetached(std::vector<std::unique_ptr<DomNode>> roots)
{
    for (auto& root : roots) keepDetached(std::move(root));
}

std::unique_ptr<DomNode> PageObjects::takeDetached(DomNode& root)
{
    auto found = detached_.find(&root);
    if (found == detached_.end()) return nullptr;
    std::unique_ptr<DomNode> taken = std::move(found->second);
    detached_.erase(found);
    return taken;
}

// Finding the subtree's root and a bound node in it costs the tree's depth
// and size, too much to pay for each of many objects let go of at once.
void PageObjects::bindingReleased(DomNode& node)
{
    if (node.isConnected() || collectionPosted_ || detached_.empty()) return;
    collectionPosted_ = true;
    page_.postTask([this] {
        // Cleared before collecting, so a later release posts a new task.
        collectionPosted_ = false;
        collectUnreachable();
    });
}

void PageObjects::collectUnreachable()
{
    std::vector<DomNode*> roots;
    roots.reserve(detached_.size());
    // Roots are copied first since collecting erases entries of detached_ during the loop.
    for (const auto& kept : detached_) roots.push_back(kept.first);
    for (DomNode* root : roots) collectIfUnreachable(*root);
}

void PageObjects::pin(ComPtr<CHTMLElement> element)
{
    pinned_.push_back(std::move(element));
}

void PageObjects::releaseAll()
{
    // Both members are emptied before their contents are destroyed, so code run by those
    // destructors sees them empty.
    std::vector<ComPtr<CHTMLElement>> pinned = std::move(pinned_);
    pinned.clear();
    std::unordered_map<DomNode*, std::unique_ptr<DomNode>> detached = std::move(detached_);
    detached_.clear();
    detached.clear();
}

// A subtree is reachable while any node in it has an object. While the page
// is being parsed nothing is freed: the parser may still hold open elements.
void PageObjects::collectIfUnreachable(DomNode& root)
{
    if (page_.document().isParsing()) return;
    for (DomNode* node = &root; node; node = node->nextInTree(&root))
        if (node->binding()) return;
    // Moving the subtree into this local frees it on return.
    std::unique_ptr<DomNode> unreachable = takeDetached(root);
}
