/*
 * Presents a libxml2 namespace declaration as a DOM attribute named "xmlns" or "xmlns:p" whose
 * value is the namespace URI. The constructor stores the object in the declaration's _private slot
 * and the destructor clears it. forgetDeclaration drops both pointers, and takeOwnership makes the
 * object the owner of the declaration. While the declaration exists, owned_ decides how it is
 * released: either xmlFreeNs, or a request to the tree to free the carrying element. Navigation
 * reports no parent, siblings or children, child mutation and XPath selection fail, and late-bound
 * calls go through the shared node dispatch.
 */
#include "platform/xml/dom/CXMLDOMNamespaceDeclaration.h"

#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/CXMLDOMDocument.h"
#include "platform/xml/dom/XmlNodeBridge.h"
#include "platform/xml/dom/XmlNodeDispatch.h"
#include "platform/xml/dom/XmlText.h"
#include "platform/xml/dom/XmlTree.h"
#include "platform/xml/dom/XmlVariants.h"

namespace {

constexpr const char* kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

HRESULT ReturnText(std::string text, BStr* out)
{
    if (!out) return E_POINTER;
    *out = BStr(std::move(text));
    return S_OK;
}

// Navigation results are a null node with S_FALSE, not an error.
HRESULT NoNode(IXMLDOMNode** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_FALSE;
}

HRESULT NoChildrenError()
{
    return error_info::Fail(E_FAIL, "An attribute cannot have child nodes");
}

}  // namespace

// A null element marks a declaration the object owns itself, as cloneNode creates. tree must not
// be null because owner() is called on it here, and document_ keeps that document alive for
// get_ownerDocument.
CXMLDOMNamespaceDeclaration::CXMLDOMNamespaceDeclaration(xmlNsPtr declaration, xmlNodePtr element,
                                                         std::shared_ptr<XmlTree> tree)
    : declaration_(declaration),
      element_(element),
      owned_(element == nullptr),
      tree_(std::move(tree)),
      document_(&tree_->owner())
{
    declaration_->_private = this;
}

CXMLDOMNamespaceDeclaration::~CXMLDOMNamespaceDeclaration()
{
    // After forgetDeclaration libxml2 has already freed the declaration, so nothing may be
    // touched.
    if (!declaration_) return;
    declaration_->_private = nullptr;
    // A declaration that is not owned still sits in its element's nsDef list, so it is released
    // through the element rather than freed on its own.
    if (owned_)
        xmlFreeNs(declaration_);
    else
        tree_->freeIfUnreferenced(element_);  // the element may be detached and kept only by this object
}

void CXMLDOMNamespaceDeclaration::forgetDeclaration()
{
    declaration_ = nullptr;
    // Clearing the element as well keeps the destructor away from the tree.
    element_ = nullptr;
}

void CXMLDOMNamespaceDeclaration::takeOwnership()
{
    // With the element cleared, the destructor frees only the declaration and no longer asks the
    // tree about the old element.
    element_ = nullptr;
    owned_ = true;
}

xmlNsPtr CXMLDOMNamespaceDeclaration::declaration()
{
    // Callers turn the null result into E_FAIL, leaving this message as the error information.
    if (!declaration_) error_info::Set("The namespace declaration no longer exists: its document was freed");
    return declaration_;
}

std::string CXMLDOMNamespaceDeclaration::uri() const
{
    // uri() and qualifiedName() dereference declaration_ without checking it, so callers call
    // declaration() first. qualifiedName gives "xmlns:p" for prefix p and "xmlns" when there is no
    // prefix.
    return xml_text::FromXml(declaration_->href);
}

std::string CXMLDOMNamespaceDeclaration::qualifiedName() const
{
    return declaration_->prefix ? "xmlns:" + xml_text::FromXml(declaration_->prefix) : "xmlns";
}

HRESULT CXMLDOMNamespaceDeclaration::setUri(const std::string& uri)
{
    if (!declaration()) return E_FAIL;
    // The old href is freed before it is replaced, so the old value must not be read after this
    // line.
    xmlFree(const_cast<xmlChar*>(declaration_->href));
    declaration_->href = xmlStrdup(xml_text::ToXml(uri));
    return S_OK;
}

HRESULT CXMLDOMNamespaceDeclaration::get_nodeType(DOMNodeType* type)
{
    if (!type) return E_POINTER;
    *type = NODE_ATTRIBUTE;
    return S_OK;
}

HRESULT CXMLDOMNamespaceDeclaration::get_nodeName(BStr* name)
{
    return declaration() ? ReturnText(qualifiedName(), name) : E_FAIL;
}

HRESULT CXMLDOMNamespaceDeclaration::get_name(BStr* name)
{
    return get_nodeName(name);
}

HRESULT CXMLDOMNamespaceDeclaration::get_nodeValue(Variant* value)
{
    if (!value) return E_POINTER;
    if (!declaration()) return E_FAIL;
    *value = Variant(uri());
    return S_OK;
}

HRESULT CXMLDOMNamespaceDeclaration::get_value(Variant* value)
{
    return get_nodeValue(value);
}

HRESULT CXMLDOMNamespaceDeclaration::put_nodeValue(const Variant& value)
{
    std::string text;
    // A value that cannot be converted to text returns the conversion failure and leaves the URI
    // unchanged.
    HRESULT hr = xml_variant::ToText(value, text);
    return FAILED(hr) ? hr : setUri(text);
}

HRESULT CXMLDOMNamespaceDeclaration::put_value(const Variant& value)
{
    return put_nodeValue(value);
}

HRESULT CXMLDOMNamespaceDeclaration::get_text(BStr* text)
{
    return declaration() ? ReturnText(uri(), text) : E_FAIL;
}

HRESULT CXMLDOMNamespaceDeclaration::put_text(const BStr& text)
{
    // put_text takes the string directly, with no Variant conversion.
    return setUri(text.str());
}

HRESULT CXMLDOMNamespaceDeclaration::get_xml(BStr* xml)
{
    // The markup is built from the qualified name and the URI, just as for an ordinary attribute.
    return declaration() ? ReturnText(xml_text::AttributeMarkup(qualifiedName(), uri()), xml) : E_FAIL;
}

HRESULT CXMLDOMNamespaceDeclaration::get_baseName(BStr* name)
{
    // baseName and prefix split the qualified name: xmlns:p gives baseName "p" and prefix "xmlns",
    // while xmlns gives baseName "xmlns" and an empty prefix.
    if (!declaration()) return E_FAIL;
    return ReturnText(declaration_->prefix ? xml_text::FromXml(declaration_->prefix) : "xmlns", name);
}

HRESULT CXMLDOMNamespaceDeclaration::get_prefix(BStr* prefix)
{
    if (!declaration()) return E_FAIL;
    return ReturnText(declaration_->prefix ? "xmlns" : "", prefix);
}

HRESULT CXMLDOMNamespaceDeclaration::get_namespaceURI(BStr* uri)
{
    // The declaration is not checked here, so this still succeeds after the declaration is gone.
    return ReturnText(kXmlnsNamespace, uri);
}

HRESULT CXMLDOMNamespaceDeclaration::get_parentNode(IXMLDOMNode** parent)
{
    // There is no parent even when an element carries the declaration.
    return NoNode(parent);
}
HRESULT CXMLDOMNamespaceDeclaration::get_firstChild(IXMLDOMNode** child)
{
    return NoNode(child);
}
HRESULT CXMLDOMNamespaceDeclaration::get_lastChild(IXMLDOMNode** child)
{
    return NoNode(child);
}
HRESULT CXMLDOMNamespaceDeclaration::get_previousSibling(IXMLDOMNode** sibling)
{
    return NoNode(sibling);
}
HRESULT CXMLDOMNamespaceDeclaration::get_nextSibling(IXMLDOMNode** sibling)
{
    return NoNode(sibling);
}

HRESULT CXMLDOMNamespaceDeclaration::get_childNodes(IXMLDOMNodeList** children)
{
    // Children are an empty list rather than null, unlike attributes below.
    return ReturnInterface(xml_bridge::MakeNodeList({}), children);
}

HRESULT CXMLDOMNamespaceDeclaration::get_attributes(IXMLDOMNamedNodeMap** attributes)
{
    if (!attributes) return E_POINTER;
    *attributes = nullptr;
    return S_FALSE;
}

HRESULT CXMLDOMNamespaceDeclaration::get_ownerDocument(IXMLDOMDocument** document)
{
    return ReturnInterface(ComPtr<IXMLDOMDocument>(document_.get()), document);
}

HRESULT CXMLDOMNamespaceDeclaration::hasChildNodes(VARIANT_BOOL* has)
{
    if (!has) return E_POINTER;
    *has = VARIANT_FALSE;
    return S_OK;
}

HRESULT CXMLDOMNamespaceDeclaration::cloneNode(VARIANT_BOOL, IXMLDOMNode** clone)
{
    if (!clone) return E_POINTER;
    *clone = nullptr;
    if (!declaration()) return E_FAIL;
    // The copy has the same href and prefix but no element; `deep` is ignored. The new object gets
    // a null element, so it owns and later frees the copy while sharing this tree.
    xmlNsPtr copy = xmlNewNs(nullptr, declaration_->href, declaration_->prefix);
    if (!copy) return error_info::Fail(E_OUTOFMEMORY, "The declaration could not be copied");
    *clone = MakeObject<CXMLDOMNamespaceDeclaration>(copy, nullptr, tree_).detach();
    return S_OK;
}

HRESULT CXMLDOMNamespaceDeclaration::appendChild(IXMLDOMNode*, IXMLDOMNode**)
{
    // Every child mutation fails with the same error, because declarations have no children.
    return NoChildrenError();
}
HRESULT CXMLDOMNamespaceDeclaration::insertBefore(IXMLDOMNode*, const Variant&, IXMLDOMNode**)
{
    return NoChildrenError();
}
HRESULT CXMLDOMNamespaceDeclaration::removeChild(IXMLDOMNode*, IXMLDOMNode**)
{
    return NoChildrenError();
}
HRESULT CXMLDOMNamespaceDeclaration::replaceChild(IXMLDOMNode*, IXMLDOMNode*, IXMLDOMNode**)
{
    return NoChildrenError();
}

HRESULT CXMLDOMNamespaceDeclaration::selectNodes(const BStr&, IXMLDOMNodeList** nodes)
{
    // The output is nulled only when a pointer is given, and the call always fails.
    if (nodes) *nodes = nullptr;
    return error_info::Fail(E_FAIL, "XPath selection cannot start from a namespace declaration");
}

HRESULT CXMLDOMNamespaceDeclaration::selectSingleNode(const BStr&, IXMLDOMNode** node)
{
    if (node) *node = nullptr;
    return error_info::Fail(E_FAIL, "XPath selection cannot start from a namespace declaration");
}

HRESULT CXMLDOMNamespaceDeclaration::GetIDsOfNames(const std::string& name, DISPID* id)
{
    // Name lookup and invocation use the shared node dispatch, so scripts see the same members as
    // on other nodes.
    return xml_node_dispatch::IdOfName(name, id);
}

HRESULT CXMLDOMNamespaceDeclaration::Invoke(DISPID id, std::uint16_t flags,
                                            const DispatchArguments& arguments, Variant* result)
{
    return xml_node_dispatch::Invoke(*this, id, flags, arguments, result);
}
