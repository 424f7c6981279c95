#pragma once
#include <string>
#include <string_view>

#include "host/dom/DomNode.h"

// A run of character data, already decoded (entities resolved).
class DomText : public DomNode {
public:
    DomText(DomDocument& ownerDocument, std::string data);
    ~DomText() override;

    const std::string& data() const { return data_; }
    // False, and nothing changed, when the document's text would pass its limit.
    bool setData(std::string data);
    // Used while building: extends the text without recording a change.
    void appendData(std::string_view more);

private:
    std::string data_;
};
