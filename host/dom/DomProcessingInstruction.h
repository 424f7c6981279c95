#pragma once
#include <string>

#include "host/dom/DomNode.h"

// A processing instruction such as the behaviour import
// <?IMPORT namespace="XFORMS" implementation="#default#vqforms"?>, kept in
// place so that the host finds it where the page wrote it.
class DomProcessingInstruction : public DomNode {
public:
    DomProcessingInstruction(DomDocument& ownerDocument, std::string target, std::string data);
    ~DomProcessingInstruction() override;

    const std::string& target() const { return target_; }
    // The text after the target, without the closing "?" and surrounding blanks.
    const std::string& data() const { return data_; }

private:
    std::string target_;
    std::string data_;
};
