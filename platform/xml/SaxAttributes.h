/*
 * Holds one element's attributes in a vector, in the order add appends them; that order gives each
 * attribute its index in the ISAXAttributes queries.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/xml/ISAXAttributes.h"

// The attributes of one element, filled by the SAX reader before it reports
// the element.
class SaxAttributes final : public ComObject<ISAXAttributes> {
public:
    // SaxParseRun leaves uri and localName empty when namespaces are off; qName is prefix:local,
    // or local alone.
    struct Attribute {
        std::string uri;
        std::string localName;
        std::string qName;
        std::string value;
    };

    // Repeated names are not checked, so by-name lookups return the first.
    void add(Attribute attribute) { attributes_.push_back(std::move(attribute)); }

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
    // Shared by the four index getters; `member` picks which string is returned.
    HRESULT field(int index, std::string Attribute::*member, BStr* out) const;
    HRESULT found(int index, int* out) const;

    std::vector<Attribute> attributes_;
};
