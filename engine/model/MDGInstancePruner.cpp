/*
 * Builds the copy of instance data that a submission sends, and refuses it when any node to be
 * sent fails its checks. prune creates a fresh document and fills it through copyRelevantTree,
 * which uses appendCopy and filterAttributes for each node. It then validates the source document
 * against the schemas. A node is sent only if isSubmittable holds: its constraint bit is set, it
 * is not required but blank, and it fits its datatype.
 */
#include "engine/model/MDGInstancePruner.h"

#include <vector>

#include "engine/model/MDGNodeFlags.h"
#include "engine/model/MDGNodePath.h"
#include "engine/model/MDGNodeTree.h"
#include "engine/model/MDGNodeValue.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/CharacterClasses.h"

namespace mdg {

namespace {

using namespace character_class;

}  // namespace

HRESULT MDGInstancePruner::prune(IUnknown* contextNode, IUnknown** prunedInstance) const
{
    if (!prunedInstance) return E_POINTER;
    *prunedInstance = nullptr;
    ComPtr<IXMLDOMDocument> document;
    HRESULT hr = CreateInstance("Msxml2.DOMDocument.4.0", document);
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> node = MDGNodeTree::AsNode(contextNode);
    if (!node) return E_FAIL;
    // A context node that is not relevant as the form sees it gives an empty document with S_OK,
    // and no checks run.
    if (inherited_.isRelevant(node.get())) {
        std::string invalidNode = copyRelevantTree(node.get(), document.get());
        if (!invalidNode.empty())
            return error_info::Fail(E_FAIL,
                                    "The instance cannot be submitted: " + invalidNode + " is not valid");
        // Schema validation runs on the source node's document, not on the pruned copy.
        if (!fitsSchemas(node.get()))
            return error_info::Fail(E_FAIL, "The instance cannot be submitted: it does not fit its schemas");
    }
    *prunedInstance = IdentityOf(document).detach();
    return S_OK;
}

bool MDGInstancePruner::isOwnRelevant(IXMLDOMNode* node) const
{
    // Only the node's own relevant bit is read. The copy walk reaches a node only through relevant
    // parents, starting from a context node that is relevant as the form sees it, so own relevance
    // at each step is enough.
    return states_.has(IdentityOf(ComPtr<IXMLDOMNode>(node)).get(), node_flags::kRelevant);
}

bool MDGInstancePruner::isRequiredButEmpty(IXMLDOMNode* node, IUnknown* identity) const
{
    if (!states_.has(identity, node_flags::kRequired)) return false;
    BStr value;
    // A value that cannot be read counts as empty, so a required node whose read fails is refused.
    return FAILED(MDGNodeValue::Read(node, value)) || IsAllOf(value.str(), IsXmlWhitespace);
}

bool MDGInstancePruner::fitsDatatype(IXMLDOMNode* node) const
{
    VARIANT_BOOL valid = VARIANT_TRUE;
    // Only an explicit false from the cache rejects the node. With no cache, or when the
    // validation call fails, the node passes.
    return !schemas_ || FAILED(schemas_->ValidateNode(node, &valid)) || valid != VARIANT_FALSE;
}

bool MDGInstancePruner::isSubmittable(IXMLDOMNode* node) const
{
    ComPtr<IUnknown> identity = IdentityOf(ComPtr<IXMLDOMNode>(node));
    return states_.has(identity.get(), node_flags::kValid) && !isRequiredButEmpty(node, identity.get()) &&
           fitsDatatype(node);
}

bool MDGInstancePruner::fitsSchemas(IXMLDOMNode* contextNode) const
{
    if (!schemas_) return true;
    ComPtr<IXMLDOMDocument> document = ComPtr<IXMLDOMNode>(contextNode).query<IXMLDOMDocument>();
    if (!document) contextNode->get_ownerDocument(document.put());
    VARIANT_BOOL valid = VARIANT_FALSE;
    // Unlike fitsDatatype, a failed validation call or a missing document counts as not fitting.
    return document && SUCCEEDED(schemas_->ValidateDocument(document.get(), &valid)) &&
           valid != VARIANT_FALSE;
}

// Removes the non-relevant attributes from an element's copy and checks the
// others; returns the path of the first attribute that cannot be sent.
std::string MDGInstancePruner::filterAttributes(IXMLDOMNode* source, IXMLDOMNode* copy) const
{
    auto element = ComPtr<IXMLDOMNode>(copy).query<IXMLDOMElement>();
    // A copy that is not an element has no attributes to filter.
    if (!element) return "";
    for (const auto& attribute : MDGNodeTree::AttributesOf(source)) {
        if (!isOwnRelevant(attribute.get())) {
            BStr name;
            attribute->get_nodeName(&name);
            element->removeAttribute(name);
        } else if (!isSubmittable(attribute.get())) {
            return MDGNodePath::Of(attribute.get());
        }
    }
    return "";
}

// Appends a shallow copy of the node, without its non-relevant attributes, to
// the target; the copy in the target's document comes back in `added`.
std::string MDGInstancePruner::appendCopy(IXMLDOMNode* source, IXMLDOMNode* target,
                                          ComPtr<IXMLDOMNode>& added) const
{
    ComPtr<IXMLDOMNode> copy;
    // The copy is shallow so that copyRelevantTree can add children one by one and leave out
    // non-relevant ones. An element's shallow clone still carries its attributes, which
    // filterAttributes then trims.
    if (FAILED(source->cloneNode(VARIANT_FALSE, copy.put())) || !copy) return MDGNodePath::Of(source);
    std::string invalidAttribute = filterAttributes(source, copy.get());
    if (!invalidAttribute.empty()) return invalidAttribute;
    if (FAILED(target->appendChild(copy.get(), added.put())) || !added) return MDGNodePath::Of(source);
    return "";
}

// Copies the relevant part of the tree below the context node, top down with
// a stack of its own, so that deep documents cannot exhaust the call stack.
// Returns the path of the first node that cannot be sent, or "".
std::string MDGInstancePruner::copyRelevantTree(IXMLDOMNode* contextNode, IXMLDOMDocument* document) const
{
    // The document is the first target when the context node is the document itself. Otherwise the
    // context node's copy under the document is.
    ComPtr<IXMLDOMNode> firstTarget(document);
    if (MDGNodeTree::TypeOf(contextNode) != NODE_DOCUMENT) {
        std::string invalid = appendCopy(contextNode, document, firstTarget);
        if (!invalid.empty()) return invalid;
    }
    std::vector<std::pair<ComPtr<IXMLDOMNode>, ComPtr<IXMLDOMNode>>> stack{
        {ComPtr<IXMLDOMNode>(contextNode), firstTarget}};
    while (!stack.empty()) {
        auto [source, target] = std::move(stack.back());
        stack.pop_back();
        // Each popped node, the context node included, must be submittable. Its attributes were
        // already checked when its copy was appended.
        if (!isSubmittable(source.get())) return MDGNodePath::Of(source.get());
        for (const auto& child : MDGNodeTree::ChildrenOf(source.get())) {
            // A non-relevant child is dropped together with its whole subtree, and nothing in it
            // is checked.
            if (!isOwnRelevant(child.get())) continue;
            ComPtr<IXMLDOMNode> added;
            std::string invalid = appendCopy(child.get(), target.get(), added);
            if (!invalid.empty()) return invalid;
            // Copies are appended in document order while their parent is processed. Popping
            // children last-first therefore changes only the order of the checks, and so which
            // invalid node is reported, not the layout of the copy.
            stack.emplace_back(child, added);
        }
    }
    return "";
}

}  // namespace mdg
