#pragma once
#include <libxml/tree.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/com/IUnknown.h"
#include "platform/xml/schema/XmlSchemaNodes.h"

struct ISchema;
struct ISchemaType;
struct ISchemaElement;
struct ISchemaAttribute;
struct ISchemaAttributeGroup;
struct ISchemaModelGroup;
class CXMLSchema;
class CXMLSchemaBuiltinType;
class CXMLSchemaModelGroup;
class XmlSchemaValueChecker;

// Everything behind one schema collection: the private copies of its schema
// documents, the schema object model built from them, the built-in XML
// Schema types and the compiled form used to check values. The object model
// objects share this set's reference count (see XmlSchemaComponent), so the
// whole set lives while any of them, or the collection, is referenced.
class XmlSchemaSet {
public:
    using QualifiedName = xml_schema_nodes::QualifiedName;

    // A new set holding one reference.
    static XmlSchemaSet* Create();

    void addRef() { ++references_; }
    void release();

    // Copies the schema element and adds it under its targetNamespace,
    // replacing a schema of the same namespace. E_FAIL with error
    // information saying why when it is rejected.
    HRESULT add(const std::string& namespaceURI, xmlNodePtr schemaElement);
    std::size_t size() const { return schemas_.size(); }
    const std::string& namespaceAt(std::size_t index) const { return schemas_[index].first; }
    CXMLSchema* schemaFor(const std::string& namespaceURI) const;

    // Global components by qualified name across the set; null when absent.
    // Types of the XML Schema namespace are the built-in types.
    ISchemaType* findType(const QualifiedName& name);
    ISchemaElement* findElement(const QualifiedName& name);
    ISchemaAttribute* findAttribute(const QualifiedName& name);
    ISchemaAttributeGroup* findAttributeGroup(const QualifiedName& name);
    ISchemaModelGroup* findModelGroup(const QualifiedName& name);

    // A built-in XML Schema type by local name; null for a name that is not one.
    ISchemaType* builtinType(const std::string& localName);
    ISchemaType* anyType() { return builtinType("anyType"); }
    ISchemaType* anySimpleType() { return builtinType("anySimpleType"); }
    ISchemaModelGroup* emptyModelGroup();

    // Whether the text is valid for the user simple type defined by the node.
    bool isValid(xmlNodePtr simpleTypeDefinition, const std::string& text);

    // The one object of class T for the schema-document node `definition`,
    // made on first use.
    template <class T>
    T* componentAt(ISchema* schema, xmlNodePtr definition)
    {
        auto found = components_.find(definition);
        if (found != components_.end()) return static_cast<T*>(found->second);
        T* component = make<T>(schema, definition);
        components_.emplace(definition, component);
        return component;
    }

    // A new object owned by the set; its constructor gets the set first.
    template <class T, class... Arguments>
    T* make(Arguments&&... arguments)
    {
        T* object = new T(*this, std::forward<Arguments>(arguments)...);
        owned_.emplace_back(object, [](void* doomed) { delete static_cast<T*>(doomed); });
        return object;
    }

private:
    XmlSchemaSet();
    ~XmlSchemaSet();

    std::atomic<ULONG> references_{1};
    std::vector<std::unique_ptr<void, void (*)(void*)>> owned_;
    std::unordered_map<xmlNodePtr, void*> components_;
    std::vector<std::pair<std::string, CXMLSchema*>> schemas_;
    std::map<std::string, CXMLSchemaBuiltinType*> builtins_;
    CXMLSchemaModelGroup* emptyModelGroup_ = nullptr;
    std::unique_ptr<XmlSchemaValueChecker> checker_;
};
