/*
 * Implements the node members shared by node objects and document objects, as a template over the
 * derived class and its COM base. Most members first fetch the live libxml2 node through node()
 * and fail with E_FAIL once the document is gone. They then read or edit the libxml2 tree
 * directly. Edits check the DOM placement rules before any link changes, unlink and link through
 * xml_edit, and offer subtrees that drop out of the document for freeing. Nodes reached by
 * navigation are returned through xml_bridge::WrapNode, while XPath selection and by-name script
 * access are passed to their own modules.
 */
#include "platform/xml/dom/XmlNodeMembers.h"

#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/CXMLDOMDocument.h"
#include "platform/xml/dom/CXMLDOMNamedNodeMap.h"
#include "platform/xml/dom/CXMLDOMNode.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/dom/XmlNodeDispatch.h"
#include "platform/xml/dom/XmlText.h"
#include "platform/xml/dom/XmlTree.h"
#include "platform/xml/dom/XmlTreeEditing.h"
#include "platform/xml/dom/XmlVariants.h"
#include "platform/xml/dom/XmlXPath.h"

namespace {

// Every libxml2 kind without a DOM counterpart (element or entity declarations, namespace nodes
// and so on) maps to NODE_INVALID.
DOMNodeType DomTypeOf(xmlElementType type)
{
    switch (type) {
        case XML_ELEMENT_NODE:
            return NODE_ELEMENT;
        case XML_ATTRIBUTE_NODE:
            return NODE_ATTRIBUTE;
        case XML_TEXT_NODE:
            return NODE_TEXT;
        case XML_CDATA_SECTION_NODE:
            return NODE_CDATA_SECTION;
        case XML_ENTITY_REF_NODE:
            return NODE_ENTITY_REFERENCE;
        case XML_PI_NODE:
            return NODE_PROCESSING_INSTRUCTION;
        case XML_COMMENT_NODE:
            return NODE_COMMENT;
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return NODE_DOCUMENT;
        case XML_DTD_NODE:
            return NODE_DOCUMENT_TYPE;
        case XML_DOCUMENT_FRAG_NODE:
            return NODE_DOCUMENT_FRAGMENT;
        default:
            return NODE_INVALID;
    }
}

bool IsDocument(const xmlNode* node)
{
    return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

// The kinds whose children the DOM shows.
bool HasChildList(const xmlNode* node)
{
    // In libxml2 an attribute keeps its value as child text nodes, but it is not listed here, so
    // firstChild, lastChild and childNodes are empty on attributes.
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE || IsDocument(node);
}

bool HasStringValue(const xmlNode* node)
{
    // These are the kinds whose value is their own text; for elements, documents and the rest,
    // nodeValue is null.
    switch (node->type) {
        case XML_ATTRIBUTE_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            return true;
        default:
            return false;
    }
}

HRESULT ReturnNode(const ComPtr<IXMLDOMNode>& node, IXMLDOMNode** out)
{
    // A null `out` is accepted and the node is dropped, which replaceChild relies on when it calls
    // insertBefore without an out pointer. With an `out`, a null node gives S_FALSE and leaves
    // `*out` null.
    if (!out) return S_OK;
    *out = ComPtr<IXMLDOMNode>(node).detach();
    return *out ? S_OK : S_FALSE;
}

HRESULT ReturnText(std::string text, BStr* out)
{
    // Unlike ReturnNode, a missing out pointer is an error here.
    if (!out) return E_POINTER;
    *out = BStr(std::move(text));
    return S_OK;
}

void SetStringValue(xmlNodePtr node, const std::string& text)
{
    // An attribute's text is set through SetAttributeText because its value lives in child text
    // nodes; other kinds take their content through xmlNodeSetContent after conversion by
    // xml_text::ToXml.
    if (node->type == XML_ATTRIBUTE_NODE)
        xml_edit::SetAttributeText(reinterpret_cast<xmlAttrPtr>(node), text);
    else
        xmlNodeSetContent(node, xml_text::ToXml(text));
}

// A node that left its document tree (or a subtree that lost its last
// outside reference) is freed unless a node object still refers into it.
void ReleaseIfUnreferenced(xmlNodePtr node)
{
    if (XmlTree* tree = XmlTree::Of(node)) tree->freeIfUnreferenced(node);
}

void RemoveChildren(xmlNodePtr parent)
{
    // `parent->children` is read again on each pass because Detach has just unlinked the previous
    // first child. Each child is released on its own, so a child that a node object still refers
    // to survives.
    while (xmlNodePtr child = parent->children) {
        xml_edit::Detach(child);
        ReleaseIfUnreferenced(child);
    }
}

bool IsDeclarationInstruction(const xmlNode* node)
{
    return node->type == XML_PI_NODE && xmlStrEqual(node->name, BAD_CAST "xml");
}

HRESULT HierarchyError(const std::string& why)
{
    return error_info::Fail(E_FAIL, why);
}

// Whether `child` may go into `parent` before `reference`.
HRESULT CheckPlacement(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr reference)
{
    // Example: an "xml" instruction inserted into a document before its first child (or into an
    // empty document with a null reference) passes. Inserted into an element, or after any node,
    // it fails. It also fails at the front when the document already has a different declaration.
    if (IsDeclarationInstruction(child)) {
        xmlNodePtr existing =
            IsDocument(parent) ? xml_text::XmlDeclarationOf(reinterpret_cast<xmlDocPtr>(parent)) : nullptr;
        bool first = IsDocument(parent) && reference == parent->children;
        if (!first || (existing && existing != child))
            return HierarchyError("The XML declaration can only be the first node of the document");
    } else if (reference && xml_text::IsXmlDeclaration(reference)) {
        return HierarchyError("Nothing can be inserted before the XML declaration");
    }
    // Elements and fragments take any child kind that ResolveInsertedNode lets through.
    if (!IsDocument(parent)) return S_OK;
    if (child->type == XML_ELEMENT_NODE) {
        xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent));
        // `root == child` lets the current document element be inserted into its own document
        // again, moving it.
        if (root && root != child) return HierarchyError("The document already has a document element");
        return S_OK;
    }
    // Text, CDATA and entity references are refused at document level.
    if (child->type == XML_PI_NODE || child->type == XML_COMMENT_NODE) return S_OK;
    return HierarchyError(
        "Only an element, comments and processing instructions can be children of a document");
}

HRESULT CheckFragmentPlacement(xmlNodePtr parent, xmlNodePtr fragment, xmlNodePtr reference)
{
    // Each child is checked alone against the current document element, so a fragment holding two
    // elements would pass child by child. Counting them makes the second one fail when the parent
    // is a document; for other parents the count has no effect.
    int elements = 0;
    for (xmlNodePtr child = fragment->children; child; child = child->next) {
        HRESULT hr = CheckPlacement(parent, child, reference);
        if (FAILED(hr)) return hr;
        if (child->type == XML_ELEMENT_NODE && ++elements > 1 && IsDocument(parent))
            return HierarchyError("A document can only have one document element");
    }
    return S_OK;
}

// The libxml2 node behind an argument, copied into `document` when it
// belongs to another libxml2 document (nodes are not moved between
// documents: the original stays where it was and the copy is inserted).
HRESULT ResolveInsertedNode(IXMLDOMNode* child, xmlDocPtr document, xmlNodePtr& node)
{
    // NodeOf is null for objects from outside this layer and for namespace-declaration attributes,
    // and both cases land in the E_INVALIDARG branch.
    node = xml_bridge::NodeOf(child);
    if (!node)
        return error_info::Fail(E_INVALIDARG,
                                "The node to insert is not an element, text or other child node");
    switch (node->type) {
        case XML_ATTRIBUTE_NODE:
            return HierarchyError("An attribute cannot be inserted as a child");
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return HierarchyError("A document cannot be inserted as a child");
        case XML_DTD_NODE:
            return HierarchyError("A document type cannot be inserted");
        default:
            break;
    }
    if (node->doc == document) return S_OK;
    // The copy is deep (1) and belongs to `document` without being linked into any tree.
    node = xmlDocCopyNode(node, document, 1);
    return node ? S_OK : error_info::Fail(E_OUTOFMEMORY, "Out of memory");
}

// The document type stays: entity references in the content point into it.
HRESULT CheckRemovable(xmlNodePtr parent, xmlNodePtr child, const char* what)
{
    // libxml2 gives an attribute its element as parent, but the DOM does not list it as a child,
    // so it is refused here as well.
    if (!child || child->parent != parent || child->type == XML_ATTRIBUTE_NODE)
        return error_info::Fail(E_INVALIDARG,
                                std::string("The node to ") + what + " is not a child of this node");
    if (child->type == XML_DTD_NODE) return HierarchyError("The document type cannot be removed");
    return S_OK;
}

HRESULT ResolveReference(const Variant& value, xmlNodePtr parent, xmlNodePtr& reference)
{
    ComPtr<IXMLDOMNode> node;
    // When ToNode yields no node, `reference` stays null and the insertion becomes an append.
    HRESULT hr = xml_variant::ToNode(value, node);
    if (FAILED(hr)) return hr;
    reference = node ? xml_bridge::NodeOf(node.get()) : nullptr;
    if (node && (!reference || reference->parent != parent || reference->type == XML_ATTRIBUTE_NODE))
        return error_info::Fail(E_INVALIDARG, "The reference node is not a child of this node");
    return S_OK;
}

// Moves the children of a fragment into `parent`, leaving the fragment empty.
void MoveFragmentChildren(xmlNodePtr parent, xmlNodePtr fragment, xmlNodePtr reference)
{
    // Each pass takes the current first child and links it before the same reference, so the order
    // is kept. Example: fragment [a, b] with reference r gives a, r and then a, b, r.
    while (xmlNodePtr child = fragment->children) {
        xml_edit::Detach(child);
        xml_edit::LinkBefore(parent, child, reference);
    }
}

}  // namespace

template <class Derived, class Base>
xmlNodePtr XmlNodeMembers<Derived, Base>::node()
{
    // liveNode is null once the document has been freed. The error text is set here, so callers
    // only need to return E_FAIL.
    xmlNodePtr live = derived().liveNode();
    if (!live) error_info::Set("The node no longer exists: its document was freed");
    return live;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::returnRelative(xmlNodePtr relative, IXMLDOMNode** out)
{
    // `*out` is cleared first, so a missing relative comes back as S_FALSE with a null pointer.
    if (!out) return E_POINTER;
    *out = nullptr;
    return relative ? ReturnNode(xml_bridge::WrapNode(relative), out) : S_FALSE;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_nodeType(DOMNodeType* type)
{
    if (!type) return E_POINTER;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    *type = DomTypeOf(self->type);
    return S_OK;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_nodeName(BStr* name)
{
    xmlNodePtr self = node();
    return self ? ReturnText(xml_text::NodeName(self), name) : E_FAIL;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_nodeValue(Variant* value)
{
    if (!value) return E_POINTER;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    *value = HasStringValue(self) ? Variant(xml_text::TextContent(self)) : Variant::Null();
    return S_OK;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::put_nodeValue(const Variant& value)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    if (!HasStringValue(self)) return error_info::Fail(E_FAIL, "This node type has no value to set");
    std::string text;
    HRESULT hr = xml_variant::ToText(value, text);
    if (FAILED(hr)) return hr;
    SetStringValue(self, text);
    return S_OK;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_text(BStr* text)
{
    xmlNodePtr self = node();
    return self ? ReturnText(xml_text::TextContent(self), text) : E_FAIL;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::put_text(const BStr& text)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // Kinds that carry their own text take it exactly as put_nodeValue would set it.
    if (HasStringValue(self)) {
        SetStringValue(self, text.str());
        return S_OK;
    }
    if (self->type != XML_ELEMENT_NODE && self->type != XML_DOCUMENT_FRAG_NODE)
        return error_info::Fail(E_FAIL, "The text of this node type cannot be set");
    // An element or fragment loses all its children. An empty string then adds no text node, so
    // put_text("") on <a><b/>x</a> leaves <a/>.
    RemoveChildren(self);
    if (!text.isEmpty())
        xml_edit::LinkBefore(self, xmlNewDocText(self->doc, xml_text::ToXml(text.str())), nullptr);
    return S_OK;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_xml(BStr* xml)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // A document is serialized as a whole through SerializeDocument; every other node goes through
    // Serialize.
    if (IsDocument(self))
        return ReturnText(xml_text::SerializeDocument(reinterpret_cast<xmlDocPtr>(self), nullptr), xml);
    return ReturnText(xml_text::Serialize(self), xml);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_baseName(BStr* name)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // Text, comments, CDATA, documents and the other kinds have an empty base name.
    bool named =
        self->type == XML_ELEMENT_NODE || self->type == XML_ATTRIBUTE_NODE || self->type == XML_PI_NODE;
    return ReturnText(named ? xml_text::LocalName(self) : std::string(), name);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_prefix(BStr* prefix)
{
    xmlNodePtr self = node();
    return self ? ReturnText(xml_text::Prefix(self), prefix) : E_FAIL;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_namespaceURI(BStr* uri)
{
    xmlNodePtr self = node();
    return self ? ReturnText(xml_text::NamespaceUri(self), uri) : E_FAIL;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_parentNode(IXMLDOMNode** parent)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // An attribute reports no parent, even though libxml2 links it to its element.
    return returnRelative(self->type == XML_ATTRIBUTE_NODE ? nullptr : self->parent, parent);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_firstChild(IXMLDOMNode** child)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // Nodes outside HasChildList report no first child, even where libxml2 has children (an
    // attribute's text).
    return returnRelative(HasChildList(self) ? self->children : nullptr, child);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_lastChild(IXMLDOMNode** child)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    return returnRelative(HasChildList(self) ? self->last : nullptr, child);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_previousSibling(IXMLDOMNode** sibling)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // An attribute's prev and next link it to other attributes, which the DOM does not treat as
    // siblings.
    return returnRelative(self->type == XML_ATTRIBUTE_NODE ? nullptr : self->prev, sibling);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_nextSibling(IXMLDOMNode** sibling)
{
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    return returnRelative(self->type == XML_ATTRIBUTE_NODE ? nullptr : self->next, sibling);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_childNodes(IXMLDOMNodeList** children)
{
    if (!children) return E_POINTER;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    if (HasChildList(self)) {
        for (xmlNodePtr child = self->children; child; child = child->next) {
            // Children that WrapNode does not wrap are left out, so the list can be shorter than
            // the libxml2 child chain.
            if (auto wrapped = xml_bridge::WrapNode(child)) nodes.push_back(std::move(wrapped));
        }
    }
    // The list is fixed when it is made, so later edits to the children do not change it.
    return ReturnInterface(xml_bridge::MakeNodeList(std::move(nodes)), children);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_attributes(IXMLDOMNamedNodeMap** attributes)
{
    if (!attributes) return E_POINTER;
    *attributes = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // Only elements have an attribute map; any other node gives S_FALSE with a null map.
    if (self->type != XML_ELEMENT_NODE) return S_FALSE;
    // An element is always reached through its CXMLDOMNode.
    auto* element = static_cast<CXMLDOMNode*>(self->_private);
    return ReturnInterface(
        ComPtr<IXMLDOMNamedNodeMap>(MakeObject<CXMLDOMNamedNodeMap>(ComPtr<CXMLDOMNode>(element))),
        attributes);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::get_ownerDocument(IXMLDOMDocument** document)
{
    if (!document) return E_POINTER;
    *document = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // A document has no owner document, so it returns S_FALSE with null.
    if (IsDocument(self)) return S_FALSE;
    return ReturnInterface(ComPtr<IXMLDOMDocument>(&derived().documentObject()), document);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::hasChildNodes(VARIANT_BOOL* has)
{
    if (!has) return E_POINTER;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    *has = ToVariantBool(HasChildList(self) && self->children);
    return S_OK;
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone)
{
    if (!clone) return E_POINTER;
    *clone = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    // A document is cloned by its document object, which gives a new document rather than a node
    // inside this one.
    if (IsDocument(self))
        return ReturnNode(
            ComPtr<IXMLDOMNode>(derived().documentObject().clone(deep != VARIANT_FALSE)->asNode()), clone);
    xmlNodePtr copy = nullptr;
    // Attributes are copied through CopyAttribute. Other nodes use xmlDocCopyNode, where 1 copies
    // recursively and 2 copies the node with its attributes and namespaces but without children.
    // So a shallow clone of <a x="1"><b/></a> is <a x="1"/>.
    if (self->type == XML_ATTRIBUTE_NODE)
        copy = reinterpret_cast<xmlNodePtr>(
            xml_edit::CopyAttribute(reinterpret_cast<xmlAttrPtr>(self), self->doc));
    else
        copy = xmlDocCopyNode(self, self->doc, deep != VARIANT_FALSE ? 1 : 2);
    if (!copy) return error_info::Fail(E_OUTOFMEMORY, "The node could not be copied");
    // The copy belongs to the same document but is not linked into it; its new wrapper is what
    // holds it.
    return ReturnNode(xml_bridge::WrapNode(copy), clone);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::appendChild(IXMLDOMNode* child, IXMLDOMNode** added)
{
    // Appending is inserting with an empty reference.
    return insertBefore(child, Variant(), added);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::insertBefore(IXMLDOMNode* child, const Variant& reference,
                                                    IXMLDOMNode** added)
{
    if (added) *added = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    if (!HasChildList(self)) return HierarchyError("This node type cannot have children");
    if (!child) return error_info::Fail(E_INVALIDARG, "No node to insert");
    xmlNodePtr before = nullptr;
    HRESULT hr = ResolveReference(reference, self, before);
    if (FAILED(hr)) return hr;
    xmlNodePtr inserted = nullptr;
    // A document node whose `doc` field is null is used as its own target document.
    hr = ResolveInsertedNode(child, self->doc ? self->doc : reinterpret_cast<xmlDocPtr>(self), inserted);
    if (FAILED(hr)) return hr;
    // Wrapping before any checks gives a copy made by ResolveInsertedNode an owner on every early
    // return.
    ComPtr<IXMLDOMNode> result = xml_bridge::WrapNode(inserted);  // owns a copy until it is linked
    // Inserting a node before itself changes nothing, and the node is returned as it is.
    if (inserted == before) return ReturnNode(result, added);
    // Without this, linking the node below itself would form a cycle in the tree.
    if (xml_edit::IsAncestorOrSelf(inserted, self))
        return HierarchyError("A node cannot be inserted into itself or its descendants");
    hr = inserted->type == XML_DOCUMENT_FRAG_NODE ? CheckFragmentPlacement(self, inserted, before)
                                                  : CheckPlacement(self, inserted, before);
    if (FAILED(hr)) return hr;

    // The top of the tree the node comes from is taken before unlinking, while it can still be
    // reached.
    xmlNodePtr formerTop = xml_edit::TopOf(inserted);
    if (inserted->type == XML_DOCUMENT_FRAG_NODE) {
        // The fragment itself is never linked; only its children move, and the fragment is left
        // empty.
        MoveFragmentChildren(self, inserted, before);
    } else {
        xml_edit::Detach(inserted);
        xml_edit::LinkBefore(self, inserted, before);
    }
    // When the node was taken out of a detached subtree, what is left of that subtree may have
    // lost its last reference. Example: a detached <x><y/></x> held only through y's object is
    // left unreferenced once y moves into the document. When the node was its own top, it is now
    // linked and must not be freed.
    if (formerTop != inserted && !xml_edit::IsInDocumentTree(formerTop)) ReleaseIfUnreferenced(formerTop);
    return ReturnNode(result, added);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::removeChild(IXMLDOMNode* child, IXMLDOMNode** removed)
{
    if (removed) *removed = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    xmlNodePtr target = xml_bridge::NodeOf(child);
    HRESULT hr = CheckRemovable(self, target, "remove");
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNode> result(child);
    // The child is only unlinked, not freed; `result` keeps a reference to the caller's object
    // while it is handed back.
    xml_edit::Detach(target);
    return ReturnNode(result, removed);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::replaceChild(IXMLDOMNode* child, IXMLDOMNode* old,
                                                    IXMLDOMNode** replaced)
{
    if (replaced) *replaced = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    xmlNodePtr oldNode = xml_bridge::NodeOf(old);
    HRESULT checked = CheckRemovable(self, oldNode, "replace");
    if (FAILED(checked)) return checked;
    ComPtr<IXMLDOMNode> oldObject(old);
    // Replacing a node with itself changes nothing.
    if (xml_bridge::NodeOf(child) == oldNode) return ReturnNode(oldObject, replaced);
    // The old node must not count as a competing document element or
    // declaration while the new one goes in.
    xmlNodePtr anchor = oldNode->next;
    xml_edit::Detach(oldNode);
    // A null anchor means the old node was last, so an empty reference makes the new node an
    // append.
    Variant reference = anchor ? Variant(ComPtr<IDispatch>(xml_bridge::WrapNode(anchor).get())) : Variant();
    HRESULT hr = insertBefore(child, reference, nullptr);
    if (FAILED(hr)) {
        // The error text is taken before relinking, so the caller still gets the reason the
        // insertion failed, with the same HRESULT.
        std::string why = error_info::Take();
        // On failure the old node goes back to where it was, in front of the same anchor.
        xml_edit::LinkBefore(self, oldNode, anchor);
        return error_info::Fail(hr, why);
    }
    // On success the old node stays unlinked and unfreed, held by `oldObject` for the caller.
    return ReturnNode(oldObject, replaced);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::selectNodes(const BStr& expression, IXMLDOMNodeList** nodes)
{
    if (!nodes) return E_POINTER;
    *nodes = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    std::vector<ComPtr<IXMLDOMNode>> selected;
    // The document object's selection namespaces give the prefix bindings the expression may use.
    HRESULT hr =
        xml_xpath::Select(self, expression.str(), derived().documentObject().selectionNamespaces(), selected);
    if (FAILED(hr)) return hr;
    return ReturnInterface(xml_bridge::MakeNodeList(std::move(selected)), nodes);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::selectSingleNode(const BStr& expression, IXMLDOMNode** found)
{
    if (!found) return E_POINTER;
    *found = nullptr;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    std::vector<ComPtr<IXMLDOMNode>> selected;
    HRESULT hr =
        xml_xpath::Select(self, expression.str(), derived().documentObject().selectionNamespaces(), selected);
    if (FAILED(hr)) return hr;
    // The first selected node is returned; when nothing matches, the result is S_FALSE with null.
    return selected.empty() ? S_FALSE : ReturnNode(selected.front(), found);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::GetIDsOfNames(const std::string& name, DISPID* id)
{
    return xml_node_dispatch::IdOfName(name, id);
}

template <class Derived, class Base>
HRESULT XmlNodeMembers<Derived, Base>::Invoke(DISPID id, std::uint16_t flags,
                                              const DispatchArguments& arguments, Variant* result)
{
    // Dispatch goes through asNode, so the member table always works on the IXMLDOMNode interface
    // of either object kind.
    return xml_node_dispatch::Invoke(*derived().asNode(), id, flags, arguments, result);
}

// The template is defined only in this file, so these two instantiations are the only ones other
// files can link against.
template class XmlNodeMembers<CXMLDOMNode, CXMLDOMNodeInterfaces>;
template class XmlNodeMembers<CXMLDOMDocument, ComObject<IXMLDOMDocument>>;
