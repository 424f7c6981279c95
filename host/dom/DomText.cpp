/*
 * Text nodes charge their byte length to the document's text count for as long as they live:
 * construction charges it, destruction releases it, setData swaps the old size for the new after
 * asking the limit, and appendData charges without asking.
 */
#include "host/dom/DomText.h"

#include <utility>

#include "host/dom/DomDocument.h"

DomText::DomText(DomDocument& ownerDocument, std::string data)
    : DomNode(DomNodeType::Text, &ownerDocument), data_(std::move(data))
{
    ownerDocument.textMemory().charge(data_.size());
}

DomText::~DomText()
{
    ownerDocument().textMemory().release(data_.size());
}

bool DomText::setData(std::string data)
{
    DomTextMemory& memory = ownerDocument().textMemory();
    // Asked as a net change, so text that shrinks or keeps its size is always allowed.
    if (!memory.allows(data.size(), data_.size())) return false;
    memory.release(data_.size());
    memory.charge(data.size());
    data_ = std::move(data);
    if (shouldRecord())
        ownerDocument().changeLog().record({DomChangeKind::TextChanged, nodeId(), 0, 0, {}, data_});
    return true;
}

void DomText::appendData(std::string_view more)
{
    data_.append(more);
    ownerDocument().textMemory().charge(more.size());
}
