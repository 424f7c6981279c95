#include "host/dom/DomComment.h"

#include <utility>

#include "host/dom/DomDocument.h"

DomComment::DomComment(DomDocument& ownerDocument, std::string data)
    : DomNode(DomNodeType::Comment, &ownerDocument), data_(std::move(data))
{
}

void DomComment::setData(std::string data)
{
    data_ = std::move(data);
    if (shouldRecord())
        ownerDocument().changeLog().record({DomChangeKind::TextChanged, nodeId(), 0, 0, {}, data_});
}
