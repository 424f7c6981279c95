/*
 * Answers ISAXAttributes queries over the attribute list. Lookups by index go through field, which
 * picks the string with a member pointer. Lookups by name search with find_if and pass the
 * distance to found, which turns a search past the end into -1 and E_INVALIDARG. The value-by-name
 * calls chain the two, so a missing name fails before any value is read.
 */
#include "platform/xml/SaxAttributes.h"

#include <algorithm>

#include "platform/com/ErrorInfo.h"

HRESULT SaxAttributes::getLength(int* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<int>(attributes_.size());
    return S_OK;
}

HRESULT SaxAttributes::getURI(int index, BStr* uri)
{
    return field(index, &Attribute::uri, uri);
}

HRESULT SaxAttributes::getLocalName(int index, BStr* localName)
{
    return field(index, &Attribute::localName, localName);
}

HRESULT SaxAttributes::getQName(int index, BStr* qName)
{
    return field(index, &Attribute::qName, qName);
}

HRESULT SaxAttributes::getValue(int index, BStr* value)
{
    return field(index, &Attribute::value, value);
}

HRESULT SaxAttributes::getIndexFromName(const BStr& uri, const BStr& localName, int* index)
{
    auto match = std::find_if(attributes_.begin(), attributes_.end(), [&](const Attribute& attribute) {
        // Names compare exactly, and when names repeat, the first in the list wins.
        return attribute.uri == uri.str() && attribute.localName == localName.str();
    });
    // No match gives end, so the index equals the count and found rejects it.
    return found(static_cast<int>(match - attributes_.begin()), index);
}

HRESULT SaxAttributes::getIndexFromQName(const BStr& qName, int* index)
{
    auto match = std::find_if(attributes_.begin(), attributes_.end(),
                              [&](const Attribute& attribute) { return attribute.qName == qName.str(); });
    return found(static_cast<int>(match - attributes_.begin()), index);
}

HRESULT SaxAttributes::getValueFromName(const BStr& uri, const BStr& localName, BStr* value)
{
    int index = -1;
    HRESULT hr = getIndexFromName(uri, localName, &index);
    // On failure getValue is never called with the -1 index.
    return FAILED(hr) ? hr : getValue(index, value);
}

HRESULT SaxAttributes::getValueFromQName(const BStr& qName, BStr* value)
{
    int index = -1;
    HRESULT hr = getIndexFromQName(qName, &index);
    return FAILED(hr) ? hr : getValue(index, value);
}

HRESULT SaxAttributes::field(int index, std::string Attribute::*member, BStr* out) const
{
    if (!out) return E_POINTER;
    // Valid indexes run from 0 to the count minus one; any other index fails through
    // error_info::Fail.
    if (index < 0 || index >= static_cast<int>(attributes_.size()))
        return error_info::Fail(E_INVALIDARG, "The attribute index is out of range");
    *out = BStr(attributes_[static_cast<std::size_t>(index)].*member);
    return S_OK;
}

// The index of a search, or E_INVALIDARG with -1 when it ran off the end.
HRESULT SaxAttributes::found(int index, int* out) const
{
    if (!out) return E_POINTER;
    // The index comes from an iterator distance and is never negative, so only the upper end is
    // checked.
    bool present = index < static_cast<int>(attributes_.size());
    *out = present ? index : -1;
    return present ? S_OK : error_info::Fail(E_INVALIDARG, "There is no such attribute");
}
