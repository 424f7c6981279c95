#pragma once
#include <string>

#include "engine/expr/IXFormsSchemaCache.h"
#include "engine/model/MDGInheritedStates.h"
#include "engine/model/MDGNodeStates.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

namespace mdg {

// The copy of an instance that a submission sends: the relevant nodes only,
// each of them checked for its constraint, for being required but empty, and
// against its datatype. Attributes are checked like elements.
class MDGInstancePruner {
public:
    MDGInstancePruner(const MDGNodeStates& states, const MDGInheritedStates& inherited,
                      IXFormsSchemaCache* schemas)
        : states_(states), inherited_(inherited), schemas_(schemas)
    {
    }

    // S_OK and the copy; E_FAIL and null when a node to be sent is invalid.
    HRESULT prune(IUnknown* contextNode, IUnknown** prunedInstance) const;

private:
    bool isSubmittable(IXMLDOMNode* node) const;
    bool isRequiredButEmpty(IXMLDOMNode* node, IUnknown* identity) const;
    bool fitsDatatype(IXMLDOMNode* node) const;
    bool fitsSchemas(IXMLDOMNode* contextNode) const;
    std::string copyRelevantTree(IXMLDOMNode* contextNode, IXMLDOMDocument* document) const;
    std::string appendCopy(IXMLDOMNode* source, IXMLDOMNode* target, ComPtr<IXMLDOMNode>& added) const;
    std::string filterAttributes(IXMLDOMNode* source, IXMLDOMNode* copy) const;
    bool isOwnRelevant(IXMLDOMNode* node) const;

    const MDGNodeStates& states_;
    const MDGInheritedStates& inherited_;
    IXFormsSchemaCache* schemas_;
};

}  // namespace mdg
