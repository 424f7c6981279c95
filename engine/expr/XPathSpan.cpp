#include "engine/expr/XPathSpan.h"

#include <vector>

XPathSpan::~XPathSpan()
{
    // Detach every descendant and sibling onto a list before it is freed, so
    // each destructor below runs on a span that no longer owns anything.
    std::vector<std::unique_ptr<XPathSpan>> pending;
    if (firstChild) pending.push_back(std::move(firstChild));
    if (nextSibling) pending.push_back(std::move(nextSibling));
    while (!pending.empty()) {
        std::unique_ptr<XPathSpan> span = std::move(pending.back());
        pending.pop_back();
        if (span->firstChild) pending.push_back(std::move(span->firstChild));
        if (span->nextSibling) pending.push_back(std::move(span->nextSibling));
    }
}

void XPathSpan::adoptChild(std::unique_ptr<XPathSpan> child)
{
    child->nextSibling = std::move(firstChild);
    firstChild = std::move(child);
}
