#pragma once

class DomElement;
class DomNode;
class DomProcessingInstruction;

// Told of the tree's growth, so that the page can attach the behaviours of
// its elements: while the page is parsed, as each element starts and as its
// content ends; afterwards, whenever an edit brings a subtree into the
// document (innerHTML, insertAdjacentHTML, appendChild…). Callbacks may edit
// the tree.
class DomTreeObserver {
public:
    virtual void instructionParsed(DomProcessingInstruction& instruction) = 0;
    virtual void elementStarted(DomElement& element) = 0;
    virtual void elementFinished(DomElement& element) = 0;
    virtual void subtreeConnected(DomNode& root) = 0;

protected:
    ~DomTreeObserver() = default;
};
