/*
 * Wraps one libxml2 node other than the document in a COM object that offers the element,
 * attribute, text and processing-instruction interfaces, answering only those that fit the node's
 * type. Element methods send the names "xmlns" and "xmlns:p" to the element's own nsDef list and
 * all other names to its attribute list. The constructor records the object in the node's _private
 * and the destructor clears it, then asks the shared XmlTree to free the node if nothing
 * references it. Methods that need an element go through element(), which sets error information
 * and yields null for other node kinds.
 */
#include "platform/xml/dom/CXMLDOMNode.h"

#include <optional>
#include <typeinfo>

#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/CXMLDOMDocument.h"
#include "platform/xml/dom/CXMLDOMNamespaceDeclaration.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/dom/XmlText.h"
#include "platform/xml/dom/XmlTree.h"
#include "platform/xml/dom/XmlTreeEditing.h"
#include "platform/xml/dom/XmlVariants.h"

namespace {

bool IsDeclarationName(std::string_view name)
{
    // The colon is required, so a name such as "xmlnsfoo" is an ordinary attribute.
    return name == "xmlns" || name.starts_with("xmlns:");
}

// The prefix a declaration name declares: null for "xmlns", "p" for "xmlns:p".
std::optional<std::string> DeclaredPrefix(std::string_view name)
{
    if (name == "xmlns") return std::nullopt;
    // Skips the six characters of "xmlns:", so "xmlns:p" gives "p"; callers pass only names that
    // IsDeclarationName accepted.
    return std::string(name.substr(6));
}

xmlNsPtr FindDeclaration(xmlNodePtr element, std::string_view name)
{
    auto prefix = DeclaredPrefix(name);
    // Searches only the element's own declarations, never those inherited from ancestors.
    for (xmlNsPtr declaration = element->nsDef; declaration; declaration = declaration->next) {
        // With a prefix, a declaration matches when its prefix text is equal; for plain "xmlns",
        // only the declaration without a prefix (the default namespace) matches.
        bool matches = prefix ? declaration->prefix && xml_text::FromXml(declaration->prefix) == *prefix
                              : declaration->prefix == nullptr;
        if (matches) return declaration;
    }
    return nullptr;
}

xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view name)
{
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        // The cast relies on xmlAttr sharing xmlNode's leading layout; the first attribute whose
        // node name equals `name` is returned.
        if (xml_text::NodeName(reinterpret_cast<xmlNodePtr>(attribute)) == name) return attribute;
    }
    return nullptr;
}

void UnlinkDeclaration(xmlNodePtr element, xmlNsPtr declaration)
{
    // Walks through the address of each link, so the head pointer and inner next pointers are
    // rewritten alike; the declaration is not freed here, and nothing happens if it is not in the
    // list.
    for (xmlNsPtr* slot = &element->nsDef; *slot; slot = &(*slot)->next) {
        if (*slot == declaration) {
            *slot = declaration->next;
            declaration->next = nullptr;
            return;
        }
    }
}

HRESULT SetDeclaration(xmlNodePtr element, std::string_view name, const std::string& uri)
{
    if (xmlNsPtr existing = FindDeclaration(element, name)) {
        // An existing declaration keeps its xmlNs object and only gets a new URI, so nodes and
        // wrappers pointing at it stay valid.
        xmlFree(const_cast<xmlChar*>(existing->href));
        existing->href = xmlStrdup(xml_text::ToXml(uri));
        return S_OK;
    }
    auto prefix = DeclaredPrefix(name);
    // A new prefix must be an NCName and may not be "xml" or "xmlns"; the default declaration has
    // no prefix and skips this check.
    if (prefix &&
        (xmlValidateNCName(xml_text::ToXml(*prefix), 0) != 0 || *prefix == "xml" || *prefix == "xmlns"))
        return error_info::Fail(E_INVALIDARG,
                                "'" + std::string(name) + "' is not a namespace declaration that can be set");
    // xmlNewNs adds the declaration to element->nsDef; a null prefix makes it a default namespace
    // declaration.
    if (!xmlNewNs(element, xml_text::ToXml(uri), prefix ? xml_text::ToXml(*prefix) : nullptr))
        return error_info::Fail(E_OUTOFMEMORY, "Out of memory");
    return S_OK;
}

HRESULT NewAttribute(xmlNodePtr element, const std::string& name, const std::string& value)
{
    // The whole name is checked as a qualified name before it is split at the colon.
    if (xmlValidateQName(xml_text::ToXml(name), 0) != 0)
        return error_info::Fail(E_INVALIDARG, "'" + name + "' is not a valid attribute name");
    std::size_t colon = name.find(':');
    xmlNsPtr ns = nullptr;
    std::string local = name;
    if (colon != std::string::npos) {
        // The prefix is looked up among the declarations in scope at the element. If found, the
        // attribute takes that namespace and the local part; if not, the full "p:a" text stays its
        // name with no namespace.
        ns = xmlSearchNs(element->doc, element, xml_text::ToXml(name.substr(0, colon)));
        if (ns) local = name.substr(colon + 1);
    }
    if (!xmlNewNsProp(element, ns, xml_text::ToXml(local), xml_text::ToXml(value)))
        return error_info::Fail(E_OUTOFMEMORY, "Out of memory");
    return S_OK;
}

HRESULT NotAn(const char* kind)
{
    return error_info::Fail(E_NOINTERFACE, std::string("The node is not ") + kind);
}

}  // namespace

std::vector<ComPtr<IXMLDOMNode>> CXMLDOMNode::ElementsByTagName(xmlNodePtr root, std::string_view name)
{
    std::vector<ComPtr<IXMLDOMNode>> found;
    bool any = name == "*";
    // A pre-order walk without recursion; `root` itself is never included in the result.
    xmlNodePtr node = root->children;
    while (node) {
        bool element = node->type == XML_ELEMENT_NODE;
        if (element && (any || xml_text::NodeName(node) == name)) found.push_back(xml_bridge::WrapNode(node));
        // Only elements are descended into, so nodes below other kinds of node are not visited.
        if (element && node->children) {
            node = node->children;
            continue;
        }
        while (node != root && !node->next) node = node->parent;
        node = node == root ? nullptr : node->next;
    }
    return found;
}

// type_ is taken once, so the interfaces answered stay fixed even after forgetNode clears node_;
// document_ keeps the owning document object alive.
CXMLDOMNode::CXMLDOMNode(xmlNodePtr node, std::shared_ptr<XmlTree> tree)
    : node_(node), type_(node->type), tree_(std::move(tree)), document_(&tree_->owner())
{
    // Links the libxml2 node back to its object; the destructor undoes this.
    node_->_private = this;
}

CXMLDOMNode::~CXMLDOMNode()
{
    // node_ is null once libxml2 freed the node, so there is nothing to release.
    if (!node_) return;
    node_->_private = nullptr;
    // The tree frees the node only when it is out of the document and no object still refers to
    // it.
    tree_->freeIfUnreferenced(node_);
}

bool CXMLDOMNode::answersFor(const IID& iid) const
{
    // Text covers CDATA too; every other IID, IXMLDOMNode included, goes on to the base lookup.
    if (iid == IXMLDOMElement::iid) return type_ == XML_ELEMENT_NODE;
    if (iid == IXMLDOMAttribute::iid) return type_ == XML_ATTRIBUTE_NODE;
    if (iid == IXMLDOMText::iid) return type_ == XML_TEXT_NODE || type_ == XML_CDATA_SECTION_NODE;
    if (iid == IXMLDOMProcessingInstruction::iid) return type_ == XML_PI_NODE;
    return true;
}

HRESULT CXMLDOMNode::QueryInterface(const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    if (!answersFor(iid)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return XmlNodeMembers::QueryInterface(iid, object);
}

xmlNodePtr CXMLDOMNode::element()
{
    xmlNodePtr self = node();
    // When node() is null, null is returned without error information; callers then return E_FAIL.
    if (self && self->type != XML_ELEMENT_NODE) {
        error_info::Set("The node is not an element");
        return nullptr;
    }
    return self;
}

HRESULT CXMLDOMNode::get_tagName(BStr* name)
{
    if (!name) return E_POINTER;
    xmlNodePtr self = element();
    if (!self) return E_FAIL;
    *name = BStr(xml_text::NodeName(self));
    return S_OK;
}

HRESULT CXMLDOMNode::getAttribute(const BStr& name, Variant* value)
{
    if (!value) return E_POINTER;
    *value = Variant::Null();
    xmlNodePtr self = element();
    if (!self) return E_FAIL;
    // Declaration names read the URI of the element's own declaration, not an attribute.
    if (IsDeclarationName(name.view())) {
        xmlNsPtr declaration = FindDeclaration(self, name.view());
        if (!declaration) return S_FALSE;
        *value = Variant(xml_text::FromXml(declaration->href));
        return S_OK;
    }
    xmlAttrPtr attribute = FindAttribute(self, name.view());
    if (!attribute) return S_FALSE;
    *value = Variant(xml_text::TextContent(reinterpret_cast<xmlNodePtr>(attribute)));
    return S_OK;
}

HRESULT CXMLDOMNode::setAttribute(const BStr& name, const Variant& value)
{
    xmlNodePtr self = element();
    if (!self) return E_FAIL;
    std::string text;
    // The value is converted before anything changes, so a failed conversion leaves the element
    // untouched.
    HRESULT hr = xml_variant::ToText(value, text);
    if (FAILED(hr)) return hr;
    if (IsDeclarationName(name.view())) return SetDeclaration(self, name.view(), text);
    if (xmlAttrPtr existing = FindAttribute(self, name.view())) {
        // An existing attribute is changed in place, so wrappers already handed out for it see the
        // new text.
        xml_edit::SetAttributeText(existing, text);
        return S_OK;
    }
    return NewAttribute(self, name.str(), text);
}

HRESULT CXMLDOMNode::removeNamespaceDeclaration(xmlNsPtr declaration)
{
    // libxml2 nodes point at their xmlNs, so a declaration still in use by the element, its
    // attributes or its content is refused.
    if (xml_edit::NamespaceInUse(node_, declaration))
        return error_info::Fail(E_FAIL,
                                "The namespace declaration is still used by the element or its content");
    UnlinkDeclaration(node_, declaration);
    // A wrapper object holding the declaration takes ownership of it; without one it is freed
    // here.
    if (declaration->_private)
        static_cast<CXMLDOMNamespaceDeclaration*>(declaration->_private)->takeOwnership();
    else
        xmlFreeNs(declaration);
    return S_OK;
}

HRESULT CXMLDOMNode::removeAttribute(const BStr& name)
{
    xmlNodePtr self = element();
    if (!self) return E_FAIL;
    if (IsDeclarationName(name.view())) {
        xmlNsPtr declaration = FindDeclaration(self, name.view());
        return declaration ? removeNamespaceDeclaration(declaration) : S_FALSE;
    }
    xmlAttrPtr attribute = FindAttribute(self, name.view());
    if (!attribute) return S_FALSE;
    auto* asNode = reinterpret_cast<xmlNodePtr>(attribute);
    // Detached first, then freed only if no object still references it, so a held wrapper keeps
    // working.
    xml_edit::Detach(asNode);
    tree_->freeIfUnreferenced(asNode);
    return S_OK;
}

HRESULT CXMLDOMNode::getAttributeNode(const BStr& name, IXMLDOMAttribute** attribute)
{
    if (!attribute) return E_POINTER;
    *attribute = nullptr;
    xmlNodePtr self = element();
    if (!self) return E_FAIL;
    ComPtr<IXMLDOMNode> found;
    if (IsDeclarationName(name.view())) {
        // A declaration is handed out as its own wrapper object, tied to this element.
        if (xmlNsPtr declaration = FindDeclaration(self, name.view()))
            found = xml_bridge::WrapNamespaceDeclaration(declaration, self);
    } else if (xmlAttrPtr match = FindAttribute(self, name.view())) {
        found = xml_bridge::WrapNode(reinterpret_cast<xmlNodePtr>(match));
    }
    *attribute = found.query<IXMLDOMAttribute>().detach();
    // S_FALSE whenever nothing was found or the found object gave no IXMLDOMAttribute.
    return *attribute ? S_OK : S_FALSE;
}

HRESULT CXMLDOMNode::setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced)
{
    if (replaced) *replaced = nullptr;
    xmlNodePtr self = element();
    if (!self) return E_FAIL;
    // NodeOf gives null for objects that wrap no libxml2 node, such as namespace declaration
    // objects, so those are refused here.
    xmlNodePtr incoming = xml_bridge::NodeOf(attribute);
    if (!incoming || incoming->type != XML_ATTRIBUTE_NODE)
        return error_info::Fail(
            E_INVALIDARG,
            "Only attribute nodes of this DOM can be set; use setAttribute for namespace declarations");
    // Already on this element: nothing changes and *replaced stays null.
    if (incoming->parent == self) return S_OK;
    if (incoming->parent) return error_info::Fail(E_FAIL, "The attribute already belongs to another element");
    ComPtr<IXMLDOMNode> copyHolder;
    if (incoming->doc != self->doc) {
        // Attributes of another document are copied in, like other nodes.
        incoming = reinterpret_cast<xmlNodePtr>(
            xml_edit::CopyAttribute(reinterpret_cast<xmlAttrPtr>(incoming), self->doc));
        if (!incoming) return error_info::Fail(E_OUTOFMEMORY, "Out of memory");
        copyHolder = xml_bridge::WrapNode(incoming);  // the copy is detached until linked below
    }
    ComPtr<IXMLDOMNode> previous;
    // An attribute with the incoming name is wrapped before it is detached, so the wrapper keeps
    // it alive and it can be returned as *replaced.
    if (xmlAttrPtr existing = FindAttribute(self, xml_text::NodeName(incoming))) {
        previous = xml_bridge::WrapNode(reinterpret_cast<xmlNodePtr>(existing));
        xml_edit::Detach(reinterpret_cast<xmlNodePtr>(existing));
    }
    // Linked only after the old one is detached, so the element never holds two attributes of the
    // same name.
    xml_edit::LinkAttribute(self, reinterpret_cast<xmlAttrPtr>(incoming));
    if (replaced) *replaced = previous.query<IXMLDOMAttribute>().detach();
    return S_OK;
}

HRESULT CXMLDOMNode::removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed)
{
    if (removed) *removed = nullptr;
    xmlNodePtr self = element();
    if (!self) return E_FAIL;
    if (!attribute) return error_info::Fail(E_INVALIDARG, "No attribute to remove");
    xmlNodePtr target = xml_bridge::NodeOf(attribute);
    if (!target) {
        // A namespace declaration object: it must be one of this element's.
        BStr name;
        attribute->get_name(&name);
        xmlNsPtr declaration = IsDeclarationName(name.view()) ? FindDeclaration(self, name.view()) : nullptr;
        // The declaration of that name must also be the very object passed in; comparing
        // identities refuses a same-named declaration object of another element.
        if (!declaration ||
            IdentityOf(xml_bridge::WrapNamespaceDeclaration(declaration, self)) != IdentityOf(attribute))
            return error_info::Fail(E_INVALIDARG, "The attribute does not belong to this element");
        HRESULT hr = removeNamespaceDeclaration(declaration);
        if (SUCCEEDED(hr) && removed) *removed = ComPtr<IXMLDOMAttribute>(attribute).detach();
        return hr;
    }
    // The node must be an attribute of this element; it is detached but not freed here, since the
    // caller's reference keeps its wrapper and node alive.
    if (target->parent != self || target->type != XML_ATTRIBUTE_NODE)
        return error_info::Fail(E_INVALIDARG, "The attribute does not belong to this element");
    xml_edit::Detach(target);
    if (removed) *removed = ComPtr<IXMLDOMAttribute>(attribute).detach();
    return S_OK;
}

HRESULT CXMLDOMNode::getElementsByTagName(const BStr& name, IXMLDOMNodeList** elements)
{
    if (!elements) return E_POINTER;
    *elements = nullptr;
    xmlNodePtr self = element();
    if (!self) return E_FAIL;
    // The list is a snapshot taken now; later edits to the tree do not show in it.
    return ReturnInterface(xml_bridge::MakeNodeList(ElementsByTagName(self, name.view())), elements);
}

HRESULT CXMLDOMNode::get_name(BStr* name)
{
    if (type_ != XML_ATTRIBUTE_NODE) return NotAn("an attribute");
    return get_nodeName(name);
}

HRESULT CXMLDOMNode::get_value(Variant* value)
{
    if (type_ != XML_ATTRIBUTE_NODE) return NotAn("an attribute");
    return get_nodeValue(value);
}

HRESULT CXMLDOMNode::put_value(const Variant& value)
{
    if (type_ != XML_ATTRIBUTE_NODE) return NotAn("an attribute");
    return put_nodeValue(value);
}

// No type check: any node kind returns its text content.
HRESULT CXMLDOMNode::get_data(BStr* data)
{
    if (!data) return E_POINTER;
    xmlNodePtr self = node();
    if (!self) return E_FAIL;
    *data = BStr(xml_text::TextContent(self));
    return S_OK;
}

HRESULT CXMLDOMNode::put_data(const BStr& data)
{
    // Goes through put_nodeValue, so the rules on which node kinds accept a value live there.
    return put_nodeValue(Variant(data));
}

HRESULT CXMLDOMNode::get_target(BStr* target)
{
    if (type_ != XML_PI_NODE) return NotAn("a processing instruction");
    return get_nodeName(target);
}

// Asked for every node that crosses into the stylesheet engine, so it avoids
// dynamic_cast: the class is final and its identity is the unknown of its
// first interface.
CXMLDOMNode* CXMLDOMNode::From(IUnknown* object)
{
    // The identity is compared by exact dynamic type, which is enough because the class is final.
    ComPtr<IUnknown> identity = IdentityOf(object);
    if (!identity || typeid(*identity) != typeid(CXMLDOMNode)) return nullptr;
    // The identity is the unknown of the first interface, so it is cast to IXMLDOMElement before
    // being cast down to the class.
    return static_cast<CXMLDOMNode*>(static_cast<IXMLDOMElement*>(identity.get()));
}
