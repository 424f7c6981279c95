/*
 * Implements the attribute list the SAX reader passes to startElement. The object is reused from
 * element to element: clear only resets count_, and entries past it keep their storage for the
 * next append. Each text is a string_view into the reader's storage until keepTexts copies it into
 * keptTexts_. Reads by index go through field, and searches through found; both look only at the
 * first count_ entries.
 */
#include "platform/xml/sax/SaxAttributes.h"

#include <algorithm>

#include "platform/com/ErrorInfo.h"

SaxAttributes::Attribute& SaxAttributes::append()
{
    // A slot left over from an earlier element is reused; its old views are overwritten by the
    // caller.
    if (count_ == attributes_.size()) attributes_.emplace_back();
    return attributes_[count_++];
}

void SaxAttributes::keepTexts()
{
    // Each of the four views is repointed at a new copy; a deque keeps earlier copies in place as
    // more are added.
    for (std::size_t index = 0; index < count_; ++index) {
        Attribute& attribute = attributes_[index];
        for (std::string_view* text :
             {&attribute.uri, &attribute.localName, &attribute.qName, &attribute.value})
            *text = keptTexts_.emplace_back(*text);
    }
}

HRESULT SaxAttributes::getLength(int* length)
{
    if (!length) return E_POINTER;
    *length = static_cast<int>(count_);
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
    // Only present attributes are searched, and when a name is duplicated the first one wins.
    auto match = std::find_if(attributes_.cbegin(), presentEnd(), [&](const Attribute& attribute) {
        return attribute.uri == uri.view() && attribute.localName == localName.view();
    });
    // A miss gives count_ as the index, which found turns into -1 and E_INVALIDARG.
    return found(static_cast<int>(match - attributes_.cbegin()), index);
}

HRESULT SaxAttributes::getIndexFromQName(const BStr& qName, int* index)
{
    auto match = std::find_if(attributes_.cbegin(), presentEnd(),
                              [&](const Attribute& attribute) { return attribute.qName == qName.view(); });
    return found(static_cast<int>(match - attributes_.cbegin()), index);
}

HRESULT SaxAttributes::getValueFromName(const BStr& uri, const BStr& localName, BStr* value)
{
    int index = -1;
    HRESULT hr = getIndexFromName(uri, localName, &index);
    // `index` is used only on success, so its -1 start never reaches getValue.
    return FAILED(hr) ? hr : getValue(index, value);
}

HRESULT SaxAttributes::getValueFromQName(const BStr& qName, BStr* value)
{
    int index = -1;
    HRESULT hr = getIndexFromQName(qName, &index);
    return FAILED(hr) ? hr : getValue(index, value);
}

HRESULT SaxAttributes::field(int index, std::string_view Attribute::*member, BStr* out) const
{
    if (!out) return E_POINTER;
    // Valid indexes are 0 to count_ - 1; -1 and count_ both fail with error information.
    if (index < 0 || static_cast<std::size_t>(index) >= count_)
        return error_info::Fail(E_INVALIDARG, "The attribute index is out of range");
    out->assign(attributes_[static_cast<std::size_t>(index)].*member);
    return S_OK;
}

// The index of a search, or E_INVALIDARG with -1 when it ran off the end.
HRESULT SaxAttributes::found(int index, int* out) const
{
    if (!out) return E_POINTER;
    // Search results range from 0 to count_, so only count_ means absent.
    bool present = static_cast<std::size_t>(index) < count_;
    *out = present ? index : -1;
    return present ? S_OK : error_info::Fail(E_INVALIDARG, "There is no such attribute");
}

std::vector<SaxAttributes::Attribute>::const_iterator SaxAttributes::presentEnd() const
{
    return attributes_.cbegin() + static_cast<std::ptrdiff_t>(count_);
}
