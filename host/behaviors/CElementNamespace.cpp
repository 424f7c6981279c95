/*
 * Records the tags a namespace factory declares and registers the literal ones with the document;
 * once closed, AddTag returns E_UNEXPECTED.
 */
#include "host/behaviors/CElementNamespace.h"

#include "host/dom/DomDocument.h"

HRESULT CElementNamespace::AddTag(const BStr& tagName, std::int32_t flags)
{
    if (!document_) return E_UNEXPECTED;
    if (tagName.str().empty()) return E_INVALIDARG;
    tags_.push_back(tagName.str());
    if (flags & ELEMENTDESCRIPTORFLAGS_LITERAL) document_->addLiteralTag(tagName.str());
    return S_OK;
}
