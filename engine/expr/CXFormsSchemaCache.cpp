/*
 * Maps instance nodes to schema types drawn from two sources: built-in datatypes read from two XML
 * resources of this module at construction, and user schemas in a schema collection that callers
 * fill through SchemaCache. BuildCache walks a document and types each element by its xsi:type,
 * its parent type's content model or a global declaration, and each attribute from its element's
 * type; AttachDatatype sets a type by name. ValidateNode checks a node's text against its recorded
 * type, and GetNodeType returns that type. Entries are keyed by node identity, so different
 * interface pointers to one node share an entry.
 */
#include "engine/expr/CXFormsSchemaCache.h"

#include <libxml/tree.h>

#include <set>
#include <vector>

#include "engine/expr/EngineNamespaces.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/ModuleResources.h"
#include "platform/xml/dom/IXMLDOMNamedNodeMap.h"
#include "platform/xml/schema/ISchemaAttribute.h"
#include "platform/xml/schema/ISchemaAttributeGroup.h"
#include "platform/xml/schema/ISchemaComplexType.h"
#include "platform/xml/schema/ISchemaElement.h"
#include "platform/xml/schema/ISchemaModelGroup.h"

namespace {

constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// IDs of the two XML resources that LoadBuiltinTypes reads; ResourceUrl turns each into a URL of
// the "XML" resource type.
constexpr int kDatatypeSchemaResourceId = 206;
constexpr int kDatatypeTypesResourceId = 207;

// Registers the class when the module's statics are built, under a versioned ProgID ending in ".1"
// and the plain one, and unregisters it when they are destroyed.
struct Registrar {
    Registrar()
    {
        class_table::Register(CLSID_XFormsSchemaCache,
                              {std::string(kXFormsSchemaCacheProgId) + ".1", kXFormsSchemaCacheProgId},
                              class_table::CreatorOf<CXFormsSchemaCache>());
    }
    ~Registrar() { class_table::Unregister(CLSID_XFormsSchemaCache); }
} registrar;

// Names of the XML Schema namespace, and the four of the XForms namespace,
// are looked up among the built-in types.
bool IsBuiltinName(const std::string& typeName, const std::string& namespaceURI)
{
    // Any name in the XML Schema namespace counts as built-in even when builtinTypes_ lacks it, so
    // LookupType then answers S_FALSE rather than trying the user schemas.
    if (namespaceURI == kXsdNamespace) return true;
    return namespaceURI == engine_namespaces::kXFormsNamespace &&
           (typeName == "listItem" || typeName == "listItems" || typeName == "dayTimeDuration" ||
            typeName == "yearMonthDuration");
}

bool IsNCName(const std::string& name)
{
    // xmlValidateNCName returns 0 for a valid name; a space argument of 0 allows no surrounding
    // blanks.
    return !name.empty() && xmlValidateNCName(reinterpret_cast<const xmlChar*>(name.c_str()), 0) == 0;
}

using schema_item::NameOf;
using schema_item::NamespaceOf;

std::string BaseNameOf(IXMLDOMNode* node)
{
    BStr name;
    node->get_baseName(&name);
    return name.str();
}

std::string NamespaceUriOf(IXMLDOMNode* node)
{
    BStr namespaceURI;
    node->get_namespaceURI(&namespaceURI);
    return namespaceURI.str();
}

long LengthOf(ISchemaItemCollection* items)
{
    long length = 0;
    // A null collection counts as empty, so loops over it do nothing.
    if (items) items->get_length(&length);
    return length;
}

ComPtr<ISchemaItem> ItemAt(ISchemaItemCollection* items, long index)
{
    ComPtr<ISchemaItem> item;
    items->get_item(index, item.put());
    return item;
}

template <class Holder>
ComPtr<ISchemaType> TypeOf(const ComPtr<Holder>& declaration)
{
    ComPtr<ISchemaType> type;
    // A null declaration gives a null type, so a miss passes through chains such as
    // TypeOf(FindGlobalElement(...)) as null.
    if (declaration) declaration->get_type(type.put());
    return type;
}

// The first element declaration of that name in the model group, searching
// nested groups depth first before the next particle. Each group is entered
// once, so a group that contains itself cannot loop.
ComPtr<ISchemaElement> FindElementInModel(ISchemaModelGroup* model, const std::string& localName)
{
    // One stack entry per group being searched: its particles and the index of the next particle
    // to look at, in place of recursion.
    struct Level {
        ComPtr<ISchemaItemCollection> particles;
        long next = 0;
    };
    std::vector<Level> levels;
    std::set<ISchemaModelGroup*> entered;
    auto enter = [&](ISchemaModelGroup* group) {
        Level level;
        // A group is pushed only if it has not been entered before and its particles can be read;
        // a group that appears twice is searched only where it is first met.
        if (group && entered.insert(group).second && group->get_particles(level.particles.put()) == S_OK)
            levels.push_back(std::move(level));
    };
    enter(model);
    while (!levels.empty()) {
        // current must not be used after enter, because push_back can move the vector's entries.
        Level& current = levels.back();
        if (current.next >= LengthOf(current.particles.get())) {
            levels.pop_back();
            continue;
        }
        ComPtr<ISchemaItem> particle = ItemAt(current.particles.get(), current.next++);
        // Only the local name is compared. For sequence (a, group(b, c), d), a search for c visits
        // a, enters the group, visits b and returns c before d is reached.
        if (auto element = particle.query<ISchemaElement>()) {
            if (NameOf(element) == localName) return element;
        } else if (auto group = particle.query<ISchemaModelGroup>()) {
            enter(group.get());
        }
    }
    return nullptr;
}

// The first attribute declaration of that name: the collection's own
// declarations first, then its attribute groups depth first.
ComPtr<ISchemaAttribute> FindAttribute(ISchemaItemCollection* attributes, const std::string& localName)
{
    // Every declaration of one collection is checked before any of its groups. For a collection
    // (group G holding x, attribute x), the collection's own x is returned.
    std::vector<ComPtr<ISchemaItemCollection>> pending{attributes};
    std::set<ISchemaAttributeGroup*> entered;
    while (!pending.empty()) {
        ComPtr<ISchemaItemCollection> current = pending.back();
        pending.pop_back();
        std::vector<ComPtr<ISchemaAttributeGroup>> groups;
        for (long i = 0, length = LengthOf(current.get()); i < length; ++i) {
            ComPtr<ISchemaItem> item = ItemAt(current.get(), i);
            if (auto attribute = item.query<ISchemaAttribute>()) {
                if (NameOf(attribute) == localName) return attribute;
            } else if (auto group = item.query<ISchemaAttributeGroup>()) {
                groups.push_back(group);
            }
        }
        // Groups are pushed in reverse, so the first group of the collection is popped and
        // searched first.
        for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
            ComPtr<ISchemaItemCollection> inner;
            // Each attribute group is entered at most once, so groups that refer to each other
            // cannot loop.
            if (entered.insert(group->get()).second && (*group)->get_attributes(inner.put()) == S_OK)
                pending.push_back(inner);
        }
    }
    return nullptr;
}

ComPtr<ISchemaItemCollection> GlobalElementsOf(const ComPtr<ISchema>& schema)
{
    ComPtr<ISchemaItemCollection> elements;
    if (schema) schema->get_elements(elements.put());
    return elements;
}

ComPtr<ISchemaElement> FindGlobalElement(const ComPtr<ISchema>& schema, const std::string& localName,
                                         const std::string& namespaceURI)
{
    ComPtr<ISchemaItemCollection> elements = GlobalElementsOf(schema);
    for (long i = 0, length = LengthOf(elements.get()); i < length; ++i) {
        auto element = ItemAt(elements.get(), i).query<ISchemaElement>();
        // Both the local name and the namespace must match.
        if (NameOf(element) == localName && NamespaceOf(element) == namespaceURI) return element;
    }
    return nullptr;
}

ComPtr<ISchemaModelGroup> ContentModelOf(const ComPtr<ISchemaType>& type)
{
    ComPtr<ISchemaModelGroup> model;
    // Only complex types have a content model; a simple or null type gives a null group, which
    // FindElementInModel treats as having no match.
    if (auto complex = type.query<ISchemaComplexType>()) complex->get_contentModel(model.put());
    return model;
}

std::vector<ComPtr<IXMLDOMElement>> ChildElementsOf(IXMLDOMNode* parent)
{
    std::vector<ComPtr<IXMLDOMElement>> children;
    ComPtr<IXMLDOMNode> child;
    parent->get_firstChild(child.put());
    while (child) {
        // Only element children are kept, in document order.
        if (auto element = child.query<IXMLDOMElement>()) children.push_back(element);
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.put());
        child = next;
    }
    return children;
}

ComPtr<IXMLDOMDocument> LoadResource(const std::string& url)
{
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(CreateInstance("Msxml2.FreeThreadedDOMDocument.4.0", document))) return nullptr;
    // The load is synchronous, so loaded is final when load returns; external resources and
    // validation are not used.
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Both a success code and the loaded flag are needed.
    if (SUCCEEDED(document->load(Variant(url), &loaded)) && loaded) return document;
    debug_output::Write("Datatype resource " + url + " did not load: " + error_info::Take() + "\n");
    return nullptr;
}

}  // namespace

std::string CXFormsSchemaCache::ResourceUrl(const std::string& modulePath, int id)
{
    return module_resources::ResourceUrl(modulePath, "XML", id);
}

CXFormsSchemaCache::CXFormsSchemaCache()
    : CXFormsSchemaCache(module_resources::ModulePathOf(reinterpret_cast<const void*>(&ResourceUrl)))
{
}

CXFormsSchemaCache::CXFormsSchemaCache(const std::string& modulePath)
{
    LoadBuiltinTypes(modulePath);
    // The user collection is created even when the built-ins fail to load; if creation fails it
    // stays null and every user lookup answers S_FALSE.
    CreateInstance("Msxml2.XMLSchemaCache.4.0", userSchemas_);
}

// Both resources are read synchronously. The datatype schema gives, through
// the declarations inside its "types" element, the type of each name of the
// types list. A resource that does not load leaves no built-in types.
void CXFormsSchemaCache::LoadBuiltinTypes(const std::string& modulePath)
{
    ComPtr<IXMLDOMDocument> schemaDocument = LoadResource(ResourceUrl(modulePath, kDatatypeSchemaResourceId));
    ComPtr<IXMLDOMSchemaCollection2> builtinSchemas;
    if (!schemaDocument || FAILED(CreateInstance("Msxml2.XMLSchemaCache.4.0", builtinSchemas))) return;
    // The datatype schema is added under the empty namespace, which is why getSchema at 801 asks
    // for "".
    if (FAILED(builtinSchemas->add(BStr(""), Variant(ComPtr<IDispatch>(schemaDocument))))) {
        debug_output::Write("Datatype schema rejected: " + error_info::Take() + "\n");
        return;
    }
    ComPtr<IXMLDOMDocument> typesDocument = LoadResource(ResourceUrl(modulePath, kDatatypeTypesResourceId));
    ComPtr<IXMLDOMElement> typesList;
    if (!typesDocument || typesDocument->get_documentElement(typesList.put()) != S_OK) return;
    ComPtr<ISchema> schema;
    builtinSchemas->getSchema(BStr(""), schema.put());
    // Global element "types" in no namespace, then its type, then that type's content model; any
    // miss leaves declarations null and no built-in is found.
    ComPtr<ISchemaModelGroup> declarations = ContentModelOf(TypeOf(FindGlobalElement(schema, "types", "")));
    // Each child element of the types list names one built-in by its base name, so any prefix is
    // ignored; a name with no matching declaration, or one whose declaration has no type, is
    // skipped.
    for (const ComPtr<IXMLDOMElement>& entry : ChildElementsOf(typesList.get())) {
        std::string name = BaseNameOf(entry.get());
        ComPtr<ISchemaType> type = TypeOf(FindElementInModel(declarations.get(), name));
        // For a duplicate name, emplace keeps the first entry.
        if (type) builtinTypes_.emplace(name, type);
    }
}

HRESULT CXFormsSchemaCache::get_SchemaCache(IUnknown** collection)
{
    if (!collection) return E_POINTER;
    // Schemas that callers add to this collection are the ones LookupUserType and the element and
    // attribute resolution search.
    return ReturnInterface(ComPtr<IUnknown>(userSchemas_), collection);
}

HRESULT CXFormsSchemaCache::ClearCache()
{
    // Only node types are forgotten; the built-in and user schemas stay.
    nodeTypes_.clear();
    return S_OK;
}

// Types the document element, then walks the tree with an explicit stack:
// each element's attributes from its type, each child from its parent's
// type. Untyped children are walked too (xsi:type and global declarations
// can still type what is below them).
HRESULT CXFormsSchemaCache::BuildCache(IUnknown* document)
{
    ComPtr<IXMLDOMDocument> instance = ComPtr<IUnknown>(document).query<IXMLDOMDocument>();
    if (!instance) return E_INVALIDARG;
    ComPtr<IXMLDOMElement> root;
    // A document with no document element succeeds with nothing typed.
    if (instance->get_documentElement(root.put()) != S_OK || !root) return S_OK;

    struct Pending {
        ComPtr<ISchemaItem> type;
        ComPtr<IXMLDOMElement> element;
    };
    ComPtr<ISchemaItem> rootType;
    // With no parent type, the root is typed only by xsi:type or by a global declaration.
    ResolveElementType(nullptr, root.get(), rootType.put());
    // nodeTypes_ is not cleared here, so a node that resolves to no type keeps any type recorded
    // by an earlier call.
    RecordIfType(root.get(), rootType);
    std::vector<Pending> pending{{rootType, root}};
    while (!pending.empty()) {
        Pending current = std::move(pending.back());
        pending.pop_back();
        TypeAttributes(current.type.get(), current.element.get());
        std::vector<Pending> children;
        for (ComPtr<IXMLDOMElement>& child : ChildElementsOf(current.element.get())) {
            ComPtr<ISchemaItem> childType;
            ResolveElementType(current.type.get(), child.get(), childType.put());
            RecordIfType(child.get(), childType);
            children.push_back({childType, child});
        }
        // Children go on in reverse so the first child is popped first: for children A and B, A's
        // whole subtree is typed before B.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(std::move(*child));
    }
    return S_OK;
}

void CXFormsSchemaCache::TypeAttributes(ISchemaItem* elementType, IXMLDOMElement* element)
{
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    if (element->get_attributes(attributes.put()) != S_OK || !attributes) return;
    long length = 0;
    attributes->get_length(&length);
    for (long i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> attribute;
        if (attributes->get_item(i, attribute.put()) != S_OK || !attribute) continue;
        ComPtr<ISchemaItem> attributeType;
        ResolveAttributeType(elementType, element, attribute.get(), attributeType.put());
        RecordIfType(attribute.get(), attributeType);
    }
}

ComPtr<ISchemaType> CXFormsSchemaCache::RecordIfType(IUnknown* node, const ComPtr<ISchemaItem>& item)
{
    // Only an item that is a type is recorded; a null or non-type item is skipped.
    ComPtr<ISchemaType> type = item.query<ISchemaType>();
    if (type) SetNodeType(node, type.get());
    return type;
}

HRESULT CXFormsSchemaCache::AttachDatatype(IUnknown* node, const BStr& typeName, const BStr& namespaceURI)
{
    ComPtr<ISchemaType> type;
    // A type the schemas do not have (S_FALSE) is a failure too.
    if (HRESULT hr = LookupType(typeName, namespaceURI, type.put()); hr != S_OK)
        return FAILED(hr) ? hr : E_FAIL;
    return SetNodeType(node, type.get());
}

HRESULT CXFormsSchemaCache::ValidateNode(IUnknown* node, VARIANT_BOOL* valid)
{
    if (!valid) return E_POINTER;
    *valid = VARIANT_TRUE;
    auto entry = nodeTypes_.find(IdentityOf(node).get());
    // A node with no recorded type counts as valid.
    if (entry == nodeTypes_.end()) return S_OK;
    ComPtr<ISchemaType> checkedType = entry->second.type;
    if (auto complex = checkedType.query<ISchemaComplexType>()) {
        SCHEMACONTENTTYPE contentType = SCHEMACONTENTTYPE_EMPTY;
        ComPtr<ISchemaItemCollection> baseTypes;
        complex->get_contentType(&contentType);
        // A complex type is checked only when its content is text only, through its first base
        // type; for example, simple content that extends xsd:decimal is checked as a decimal. Any
        // other complex content, or no base types, counts as valid without a check.
        if (contentType != SCHEMACONTENTTYPE_TEXTONLY || complex->get_baseTypes(baseTypes.put()) != S_OK ||
            LengthOf(baseTypes.get()) == 0)
            return S_OK;
        checkedType = ItemAt(baseTypes.get(), 0).query<ISchemaType>();
    }
    BStr text;
    VARIANT_BOOL checked = VARIANT_TRUE;
    // Text that cannot be read, or an isValid call that fails, leaves VARIANT_TRUE, so only a
    // completed check can report a node invalid.
    if (checkedType && GetNodeText(node, &text) == S_OK && SUCCEEDED(checkedType->isValid(text, &checked)))
        *valid = checked;
    return S_OK;
}

// The outcome of validating a whole document is not used by the model, so
// no document is ever reported invalid.
HRESULT CXFormsSchemaCache::ValidateDocument(IUnknown* document, VARIANT_BOOL* valid)
{
    if (!valid) return E_POINTER;
    // Only whether the argument is a document is checked; nothing is validated.
    bool isDocument = static_cast<bool>(ComPtr<IUnknown>(document).query<IXMLDOMDocument>());
    *valid = ToVariantBool(isDocument);
    return isDocument ? S_OK : E_INVALIDARG;
}

HRESULT CXFormsSchemaCache::GetNodeType(IUnknown* node, IUnknown** type)
{
    if (!type) return E_POINTER;
    *type = nullptr;
    auto entry = nodeTypes_.find(IdentityOf(node).get());
    // An unrecorded node gives S_FALSE with a null type.
    if (entry == nodeTypes_.end()) return S_FALSE;
    return ReturnInterface(ComPtr<IUnknown>(entry->second.type), type);
}

HRESULT CXFormsSchemaCache::LookupType(const BStr& typeName, const BStr& namespaceURI, ISchemaType** type)
{
    if (!type) return E_POINTER;
    *type = nullptr;
    ComPtr<ISchemaType> found;
    if (IsBuiltinName(typeName.str(), namespaceURI.str())) {
        // A built-in name must be an NCName, so "xsd:string" with its prefix still attached gives
        // S_FALSE.
        auto builtin = IsNCName(typeName.str()) ? builtinTypes_.find(typeName.str()) : builtinTypes_.end();
        if (builtin == builtinTypes_.end()) return S_FALSE;
        found = builtin->second;
    } else if (LookupUserType(typeName, namespaceURI, found) != S_OK) {
        return S_FALSE;
    }
    *type = found.detach();
    return S_OK;
}

// The first named type of the namespace's user schema with that name.
HRESULT CXFormsSchemaCache::LookupUserType(const BStr& typeName, const BStr& namespaceURI,
                                           ComPtr<ISchemaType>& type)
{
    ComPtr<ISchema> schema;
    ComPtr<ISchemaItemCollection> types;
    // A namespace with no user schema, or a schema whose types cannot be read, gives S_FALSE.
    if (!userSchemas_ || userSchemas_->getSchema(namespaceURI, schema.put()) != S_OK ||
        schema->get_types(types.put()) != S_OK)
        return S_FALSE;
    for (long i = 0, length = LengthOf(types.get()); i < length; ++i) {
        ComPtr<ISchemaItem> item = ItemAt(types.get(), i);
        // Only the name is compared, and the first match decides: if that item is not a type, the
        // answer is S_FALSE without looking further.
        if (NameOf(item) != typeName.str()) continue;
        type = item.query<ISchemaType>();
        return type ? S_OK : S_FALSE;
    }
    return S_FALSE;
}

HRESULT CXFormsSchemaCache::SetNodeType(IUnknown* node, ISchemaType* type)
{
    ComPtr<IUnknown> identity = IdentityOf(node);
    if (!identity || !type) return E_INVALIDARG;
    // The entry keeps a reference to the node's identity, so the pointer used as key stays valid;
    // a later call replaces the earlier type.
    nodeTypes_[identity.get()] = TypedNode{identity, type};
    return S_OK;
}

HRESULT CXFormsSchemaCache::GetNodeText(IUnknown* node, BStr* text)
{
    if (!text) return E_POINTER;
    ComPtr<IXMLDOMNode> domNode = ComPtr<IUnknown>(node).query<IXMLDOMNode>();
    DOMNodeType nodeType = NODE_INVALID;
    if (!domNode || FAILED(domNode->get_nodeType(&nodeType))) return S_FALSE;
    switch (nodeType) {
        case NODE_ELEMENT: {
            // Only the element's direct text children are joined: <a>1<b>2</b>3</a> gives "13".
            std::string concatenated;
            ComPtr<IXMLDOMNode> child;
            domNode->get_firstChild(child.put());
            while (child) {
                BStr part;
                if (child.query<IXMLDOMText>() && SUCCEEDED(child->get_text(&part)))
                    concatenated += part.str();
                ComPtr<IXMLDOMNode> next;
                child->get_nextSibling(next.put());
                child = next;
            }
            *text = BStr(concatenated);
            return S_OK;
        }
        case NODE_ATTRIBUTE: {
            Variant value;
            if (HRESULT hr = domNode->get_nodeValue(&value); FAILED(hr)) return hr;
            // An attribute value that is not a string gives E_FAIL.
            if (value.type() != VT_BSTR) return E_FAIL;
            *text = value.asString();
            return S_OK;
        }
        case NODE_TEXT:
        case NODE_CDATA_SECTION:
        case NODE_COMMENT:
            return domNode->get_text(text);
        // Other node types give S_FALSE, which ValidateNode treats as valid.
        default:
            return S_FALSE;
    }
}

// The type named by the element's xsi:type attribute, its prefix resolved by
// the namespace declarations on the element and its element ancestors.
HRESULT CXFormsSchemaCache::ReadXsiType(IXMLDOMElement* element, ComPtr<ISchemaType>& type)
{
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    ComPtr<IXMLDOMNode> xsiType;
    Variant value;
    if (element->get_attributes(attributes.put()) != S_OK || !attributes ||
        attributes->getQualifiedItem(BStr("type"), BStr(kXsiNamespace), xsiType.put()) != S_OK || !xsiType ||
        FAILED(xsiType->get_nodeValue(&value)) || value.type() != VT_BSTR)
        return S_FALSE;
    const std::string& qualifiedName = value.asString().str();
    std::size_t colon = qualifiedName.find(':');
    // "my:price" splits into prefix "my" and local name "price"; with no colon, the default
    // declaration "xmlns" is looked for.
    std::string prefix = colon == std::string::npos ? "" : qualifiedName.substr(0, colon);
    std::string localName = colon == std::string::npos ? qualifiedName : qualifiedName.substr(colon + 1);
    BStr declarationName(prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix);

    std::string namespaceURI;
    // The nearest declaration on the element or an element ancestor wins; if none is found the
    // namespace stays empty.
    for (ComPtr<IXMLDOMElement> scope(element); scope;) {
        ComPtr<IXMLDOMAttribute> declaration;
        Variant declared;
        if (scope->getAttributeNode(declarationName, declaration.put()) == S_OK && declaration &&
            SUCCEEDED(declaration->get_value(&declared)) && declared.type() == VT_BSTR) {
            namespaceURI = declared.asString().str();
            break;
        }
        ComPtr<IXMLDOMNode> parent;
        scope->get_parentNode(parent.put());
        scope = parent.query<IXMLDOMElement>();
    }
    // Going through LookupType lets a prefixed XML Schema name reach the built-ins.
    return LookupType(BStr(localName), BStr(namespaceURI), type.put());
}

bool CXFormsSchemaCache::HasUserSchemas()
{
    long length = 0;
    return userSchemas_ && SUCCEEDED(userSchemas_->get_length(&length)) && length > 0;
}

HRESULT CXFormsSchemaCache::ResolveElementType(ISchemaItem* parentType, IXMLDOMElement* element,
                                               ISchemaItem** type)
{
    if (!type) return E_POINTER;
    *type = nullptr;
    if (!element) return E_INVALIDARG;
    ComPtr<ISchemaType> resolved;
    // xsi:type takes precedence over any declaration; one naming an unknown type falls through to
    // the resolution below.
    if (ReadXsiType(element, resolved) == S_OK) return ReturnInterface(ComPtr<ISchemaItem>(resolved), type);

    std::string localName = BaseNameOf(element);
    std::string namespaceURI = NamespaceUriOf(element);
    ComPtr<ISchemaComplexType> parentComplex = ComPtr<ISchemaItem>(parentType).query<ISchemaComplexType>();
    std::string parentNamespace = NamespaceOf(parentComplex);
    // The parent type's content model is used when that type's namespace matches the element's or
    // is empty. Once this branch is taken there is no fallback to global declarations, even when
    // the model has no match.
    if (parentComplex && (parentNamespace == namespaceURI || parentNamespace.empty())) {
        ComPtr<ISchemaModelGroup> model;
        parentComplex->get_contentModel(model.put());
        resolved = TypeOf(FindElementInModel(model.get(), localName));
        return ReturnInterface(ComPtr<ISchemaItem>(resolved), type);
    }
    // With no user schemas, the element gets no type (S_FALSE).
    if (!HasUserSchemas()) return S_FALSE;
    ComPtr<ISchema> schema;
    // Global element declarations are looked up in the user schema of the element's own namespace.
    userSchemas_->getSchema(BStr(namespaceURI), schema.put());
    resolved = TypeOf(FindGlobalElement(schema, localName, namespaceURI));
    return ReturnInterface(ComPtr<ISchemaItem>(resolved), type);
}

HRESULT CXFormsSchemaCache::ResolveAttributeType(ISchemaItem* elementType, IXMLDOMElement* element,
                                                 IXMLDOMNode* attribute, ISchemaItem** type)
{
    if (!type) return E_POINTER;
    *type = nullptr;
    if (!element || !attribute) return E_INVALIDARG;
    std::string localName = BaseNameOf(attribute);
    std::string attributeNamespace = NamespaceUriOf(attribute);
    std::string elementNamespace = NamespaceUriOf(element);
    ComPtr<ISchemaItemCollection> attributes;

    ComPtr<ISchemaComplexType> complex = ComPtr<ISchemaItem>(elementType).query<ISchemaComplexType>();
    if (complex) {
        ComPtr<ISchema> schema;
        BStr targetNamespace;
        if (complex->get_schema(schema.put()) == S_OK) schema->get_targetNamespace(&targetNamespace);
        // With target namespace "urn:a", an unqualified attribute on an element in urn:a counts,
        // as does an attribute qualified with urn:a; any other attribute gives S_FALSE.
        bool inTargetNamespace = (attributeNamespace.empty() && elementNamespace == targetNamespace.str()) ||
                                 attributeNamespace == targetNamespace.str();
        if (!inTargetNamespace || complex->get_attributes(attributes.put()) != S_OK) return S_FALSE;
    } else {
        ComPtr<ISchema> schema;
        // Without an element type, the global attributes of the user schema for the element's
        // namespace are searched, not the attribute's namespace.
        if (!HasUserSchemas() || userSchemas_->getSchema(BStr(elementNamespace), schema.put()) != S_OK ||
            schema->get_attributes(attributes.put()) != S_OK)
            return S_FALSE;
    }
    ComPtr<ISchemaType> resolved = TypeOf(FindAttribute(attributes.get(), localName));
    return ReturnInterface(ComPtr<ISchemaItem>(resolved), type);
}

const DispatchTable<CXFormsSchemaCache>& CXFormsSchemaCache::Members()
{
    using Self = CXFormsSchemaCache;
    using dispatch::Method;
    // Dispatch IDs and names as script sees them; SchemaCache is a read-only property.
    static const DispatchTable<Self> table{
        {1, "SchemaCache", dispatch::Getter(&Self::get_SchemaCache)},
        {2, "ClearCache", Method(&Self::ClearCache)},
        {3, "BuildCache", Method(&Self::BuildCache)},
        {4, "AttachDatatype", Method(&Self::AttachDatatype)},
        {5, "ValidateNode", Method(&Self::ValidateNode)},
        {6, "ValidateDocument", Method(&Self::ValidateDocument)},
        {7, "GetNodeType", Method(&Self::GetNodeType)},
    };
    return table;
}
