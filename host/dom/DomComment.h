#pragma once
#include <string>

#include "host/dom/DomNode.h"

// A comment, kept with its text as written.
class DomComment : public DomNode {
public:
    DomComment(DomDocument& ownerDocument, std::string data);

    const std::string& data() const { return data_; }
    void setData(std::string data);

private:
    std::string data_;
};
