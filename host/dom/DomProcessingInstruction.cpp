/*
 * Charges the document's text count with the combined size of target and data on construction and
 * releases the same sum on destruction; neither string changes in between, so the two amounts
 * agree.
 */
#include "host/dom/DomProcessingInstruction.h"

#include <utility>

#include "host/dom/DomDocument.h"

DomProcessingInstruction::DomProcessingInstruction(DomDocument& ownerDocument, std::string target,
                                                   std::string data)
    : DomNode(DomNodeType::ProcessingInstruction, &ownerDocument),
      target_(std::move(target)),
      data_(std::move(data))
{
    ownerDocument.textMemory().charge(target_.size() + data_.size());
}

DomProcessingInstruction::~DomProcessingInstruction()
{
    ownerDocument().textMemory().release(target_.size() + data_.size());
}
