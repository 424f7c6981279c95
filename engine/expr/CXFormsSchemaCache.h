#pragma once
#include <map>
#include <string>

#include "engine/expr/IXFormsSchemaCache.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/schema/ISchemaType.h"
#include "platform/xml/schema/IXMLDOMSchemaCollection2.h"

// The datatype layer of one model ("vqmdg.XFormsSchemaCache"): the user's
// schema collection, the built-in datatypes read from the module's datatype
// schema and types list, and the type recorded for each instance node.
class CXFormsSchemaCache : public DispatchObject<CXFormsSchemaCache, ComObject<IXFormsSchemaCache>> {
public:
    CXFormsSchemaCache();
    // Reads the datatype resources of the module file at that path instead
    // of this library's.
    explicit CXFormsSchemaCache(const std::string& modulePath);

    HRESULT get_SchemaCache(IUnknown** collection) override;
    HRESULT ClearCache() override;
    HRESULT BuildCache(IUnknown* document) override;
    HRESULT AttachDatatype(IUnknown* node, const BStr& typeName, const BStr& namespaceURI) override;
    HRESULT ValidateNode(IUnknown* node, VARIANT_BOOL* valid) override;
    HRESULT ValidateDocument(IUnknown* document, VARIANT_BOOL* valid) override;
    HRESULT GetNodeType(IUnknown* node, IUnknown** type) override;

    // S_OK with the type, or S_FALSE when the name gives none. Built-in
    // names (any name of the XML Schema namespace, the four XForms types)
    // must be NCNames that name an element of the types list.
    virtual HRESULT LookupType(const BStr& typeName, const BStr& namespaceURI, ISchemaType** type);
    // Records the type for the node's identity, replacing an earlier one.
    virtual HRESULT SetNodeType(IUnknown* node, ISchemaType* type);
    // The text that is validated; S_FALSE for nodes that have none.
    virtual HRESULT GetNodeText(IUnknown* node, BStr* text);
    // The type of an element: its xsi:type, else the declaration inside the
    // parent's complex type, else a global declaration. S_FALSE for none.
    virtual HRESULT ResolveElementType(ISchemaItem* parentType, IXMLDOMElement* element, ISchemaItem** type);
    // The type of an attribute from the element's complex type or the
    // global declarations of the element's namespace. S_FALSE for none.
    virtual HRESULT ResolveAttributeType(ISchemaItem* elementType, IXMLDOMElement* element,
                                         IXMLDOMNode* attribute, ISchemaItem** type);

    // The res: URL of a resource of the module file at that path.
    static std::string ResourceUrl(const std::string& modulePath, int id);
    static const DispatchTable<CXFormsSchemaCache>& Members();

private:
    struct TypedNode {
        ComPtr<IUnknown> node;
        ComPtr<ISchemaType> type;
    };

    void LoadBuiltinTypes(const std::string& modulePath);
    HRESULT LookupUserType(const BStr& typeName, const BStr& namespaceURI, ComPtr<ISchemaType>& type);
    HRESULT ReadXsiType(IXMLDOMElement* element, ComPtr<ISchemaType>& type);
    bool HasUserSchemas();
    ComPtr<ISchemaType> RecordIfType(IUnknown* node, const ComPtr<ISchemaItem>& item);
    void TypeAttributes(ISchemaItem* elementType, IXMLDOMElement* element);

    ComPtr<IXMLDOMSchemaCollection2> userSchemas_;
    // Each name of the types list with the type its declaration gives.
    std::map<std::string, ComPtr<ISchemaType>> builtinTypes_;
    // Keyed by node identity; the entry holds the identity and the type.
    std::map<IUnknown*, TypedNode> nodeTypes_;
};
