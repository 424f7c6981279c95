#include "host/dom/DomProcessingInstruction.h"

#include <utility>

DomProcessingInstruction::DomProcessingInstruction(DomDocument& ownerDocument, std::string target,
                                                   std::string data)
    : DomNode(DomNodeType::ProcessingInstruction, &ownerDocument),
      target_(std::move(target)),
      data_(std::move(data))
{
}
