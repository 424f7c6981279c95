#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/page/CHTMLElement.h"
#include "platform/com/ComPtr.h"
class DomElement;
class DomNode;
class HtmlPage;
struct IHTMLDOMNode;
struct IHTMLElement;
struct IUnknown;

// The objects through which components and script reach the page's nodes:
// one object per node (so identity is object identity), made when first
// asked for. Subtrees taken out of the document stay alive while an object
// still points into them, so they can be inserted again; one that nobody can
// reach is freed when it is taken out, or, when its last object goes, once
// the current call has returned (one look over the kept subtrees then serves
// every object let go of meanwhile, however deep the trees). Elements that
// carry state of their own (behaviours, handlers, runtime style) keep their
// object until the page unloads.
class PageObjects {
public:
    explicit PageObjects(HtmlPage& page);
    ~PageObjects();

    ComPtr<CHTMLElement> elementObject(DomElement& element);
    // Null for a null element.
    ComPtr<IHTMLElement> element(DomElement* element);
    // The document node has no node object here: null.
    ComPtr<IHTMLDOMNode> nodeObject(DomNode* node);
    // The tree node behind one of this page's node objects; null for other objects.
    DomNode* nodeOf(IUnknown* object) const;

    // Keeps a subtree taken out of the document; freed at once when no object
    // points into it.
    void keepDetached(std::unique_ptr<DomNode> root);
    void keepDetached(std::vector<std::unique_ptr<DomNode>> roots);
    // Hands back a kept subtree for insertion (null when root is not one).
    std::unique_ptr<DomNode> takeDetached(DomNode& root);
    // An object let go of node: its detached subtree is freed soon if now unreachable.
    void bindingReleased(DomNode& node);
    // Frees every kept subtree that no object points into.
    void collectUnreachable();

    // Keeps element until the page unloads. An element pins itself once
    // (CHTMLElement::pin remembers it has), so pinning costs the same
    // however many elements are pinned.
    void pin(ComPtr<CHTMLElement> element);
    const std::vector<ComPtr<CHTMLElement>>& pinned() const { return pinned_; }
    // Lets go of every pinned element and detached subtree (the page unloads).
    void releaseAll();

private:
    void collectIfUnreachable(DomNode& root);

    HtmlPage& page_;
    std::unordered_map<DomNode*, std::unique_ptr<DomNode>> detached_;  // by root
    bool collectionPosted_ = false;
    std::vector<ComPtr<CHTMLElement>> pinned_;
};
