/*
 * Keeps a comment's text charged to its document's text memory for the comment's whole life, and
 * logs each change of that text.
 */
#include "host/dom/DomComment.h"

#include <utility>

#include "host/dom/DomDocument.h"

DomComment::DomComment(DomDocument& ownerDocument, std::string data)
    : DomNode(DomNodeType::Comment, &ownerDocument), data_(std::move(data))
{
    ownerDocument.textMemory().charge(data_.size());
}

DomComment::~DomComment()
{
    ownerDocument().textMemory().release(data_.size());
}

bool DomComment::setData(std::string data)
{
    DomTextMemory& memory = ownerDocument().textMemory();
    // Checking before releasing leaves both text and memory untouched when the new text is
    // refused.
    if (!memory.allows(data.size(), data_.size())) return false;
    memory.release(data_.size());
    memory.charge(data.size());
    data_ = std::move(data);
    if (shouldRecord())
        ownerDocument().changeLog().record({DomChangeKind::TextChanged, nodeId(), 0, 0, {}, data_});
    return true;
}
