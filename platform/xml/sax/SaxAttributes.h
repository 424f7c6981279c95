#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/xml/sax/ISAXAttributes.h"

// The attributes of one element, filled by the SAX reader before it reports
// the element. While the element is being reported their texts may lie in
// the reader's storage; a handler that keeps the object past that gets
// copies of its own (keepTexts), so that reading costs no copies otherwise.
class SaxAttributes final : public ComObject<ISAXAttributes> {
public:
    struct Attribute {
        std::string_view uri;
        std::string_view localName;
        std::string_view qName;
        std::string_view value;
    };

    // Empties the list; the storage stays for the attributes of the next
    // element.
    void clear() { count_ = 0; }
    // A new last attribute for the caller to fill in.
    Attribute& append();
    // Copies every text into the object, so that it outlives the reader's
    // storage.
    void keepTexts();

    HRESULT getLength(int* length) override;
    HRESULT getURI(int index, BStr* uri) override;
    HRESULT getLocalName(int index, BStr* localName) override;
    HRESULT getQName(int index, BStr* qName) override;
    HRESULT getValue(int index, BStr* value) override;
    HRESULT getIndexFromName(const BStr& uri, const BStr& localName, int* index) override;
    HRESULT getIndexFromQName(const BStr& qName, int* index) override;
    HRESULT getValueFromName(const BStr& uri, const BStr& localName, BStr* value) override;
    HRESULT getValueFromQName(const BStr& qName, BStr* value) override;

private:
    HRESULT field(int index, std::string_view Attribute::*member, BStr* out) const;
    HRESULT found(int index, int* out) const;
    std::vector<Attribute>::const_iterator presentEnd() const;

    // The first count_ are the element's attributes.
    std::vector<Attribute> attributes_;
    std::size_t count_ = 0;
    // The copies keepTexts made; a deque, so that they stay where they are.
    std::deque<std::string> keptTexts_;
};
