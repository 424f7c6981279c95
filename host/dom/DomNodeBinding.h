#pragma once

// Something bound to one node from outside the tree (the object that page
// script and components hold for it). The tree does not own it; it only
// tells it when the node goes away, so the binding never reaches a freed node.
class DomNodeBinding {
public:
    virtual void nodeDestroyed() = 0;

protected:
    ~DomNodeBinding() = default;
};
