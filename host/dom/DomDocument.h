#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "DomChangeLog.h"
#include "DomNode.h"

class DomComment;
class DomElement;
class DomProcessingInstruction;
class DomText;
class DomTreeObserver;

// The page: the root of the tree, the factory and numbering of its nodes,
// the log of changes made to it after loading, and the prefixed tags whose
// content is literal text.
class DomDocument : public DomNode {
public:
    static constexpr std::uint64_t documentNodeId = 1;

    DomDocument();

    // The text after "<!DOCTYPE" as the page wrote it, trimmed; "" without one.
    const std::string& doctype() const { return doctype_; }
    void setDoctype(std::string doctype) { doctype_ = std::move(doctype); }

    DomElement* documentElement() const;
    // The first "body" element in document order.
    DomElement* body() const;

    // Makes the content of prefixed elements with this local name (any
    // prefix, any case) literal text up to their end tag, as with "instance".
    void addLiteralTag(std::string_view localName);
    bool isLiteralTag(std::string_view localName) const;

    std::string serializeNode(const DomNode& node) const;
    std::string serializeChildren(const DomNode& node) const;
    // The whole page as HTML, doctype first.
    std::string documentHTML() const;

    // The page's watcher of new elements (null: none); not owned.
    DomTreeObserver* observer() const { return observer_; }
    void setObserver(DomTreeObserver* observer) { observer_ = observer; }
    // True while the parser builds the page itself.
    bool isParsing() const { return parsing_; }
    void setParsing(bool parsing) { parsing_ = parsing; }

    DomChangeLog& changeLog() { return changeLog_; }
    std::uint64_t allocateNodeId() { return nextNodeId_++; }
    std::string allocateUniqueID();

private:
    std::string doctype_;
    std::unordered_set<std::string> literalTags_;  // lower case
    DomChangeLog changeLog_;
    DomTreeObserver* observer_ = nullptr;
    bool parsing_ = false;
    std::uint64_t nextNodeId_ = documentNodeId + 1;
    std::uint64_t nextUniqueNumber_ = 1;
};
