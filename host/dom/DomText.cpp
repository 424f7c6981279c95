#include "host/dom/DomText.h"

#include <utility>

#include "host/dom/DomDocument.h"

DomText::DomText(DomDocument& ownerDocument, std::string data)
    : DomNode(DomNodeType::Text, &ownerDocument), data_(std::move(data))
{
}

void DomText::setData(std::string data)
{
    data_ = std::move(data);
    if (shouldRecord())
        ownerDocument().changeLog().record({DomChangeKind::TextChanged, nodeId(), 0, 0, {}, data_});
}
