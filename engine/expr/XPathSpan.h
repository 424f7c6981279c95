#pragma once
#include <cstddef>
#include <memory>

// A stretch of an XPath expression's text that evaluates to a node set or a
// value of its own: a location path, a filter expression, or the part of a
// path that follows a predicate. Spans form a tree; positions are byte
// offsets into the expression.
struct XPathSpan {
    enum class Kind {
        Path = 0,          // a location path or a filter expression
        Continuation = 1,  // the rest of a path after its predicates
    };

    static constexpr std::ptrdiff_t kOpenEnd = -100;  // end not yet known

    XPathSpan() = default;
    XPathSpan(const XPathSpan&) = delete;
    XPathSpan& operator=(const XPathSpan&) = delete;
    // Frees the whole subtree without recursing, however deep it is.
    ~XPathSpan();

    // Links `child` in front of the existing children, so children end up in
    // reverse textual order.
    void adoptChild(std::unique_ptr<XPathSpan> child);

    std::unique_ptr<XPathSpan> firstChild;
    std::unique_ptr<XPathSpan> nextSibling;
    XPathSpan* parent = nullptr;    // null for the root and for continuations
    std::ptrdiff_t start = 0;       // first character
    std::ptrdiff_t end = kOpenEnd;  // one past the last character
    Kind kind = Kind::Path;
    bool inPredicate = false;
    bool marked = false;  // left for the instrumentation that walks the tree
};
