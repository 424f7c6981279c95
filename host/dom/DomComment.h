#pragma once
#include <string>

#include "host/dom/DomNode.h"

// A comment, kept with its text as written.
class DomComment : public DomNode {
public:
    DomComment(DomDocument& ownerDocument, std::string data);
    ~DomComment() override;

    const std::string& data() const { return data_; }
    // False, and nothing changed, when the document's text would pass its limit.
    bool setData(std::string data);

private:
    std::string data_;
};
