/*
 * Holds a schema collection. Each added schema element is checked, copied into a document of its
 * own and compiled together with the set's other schemas before it is accepted. A rejected schema
 * leaves the set as it was. Lookups go by namespace to the matching CXMLSchema, and the schema
 * namespace is served by built-in types made on first request. Objects made through make belong to
 * the set and are freed with it when release drops the count to zero.
 */
#include "platform/xml/schema/XmlSchemaSet.h"

#include <libxml/xmlschemastypes.h>

#include <algorithm>

#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/XmlText.h"
#include "platform/xml/schema/CXMLSchema.h"
#include "platform/xml/schema/CXMLSchemaBuiltinType.h"
#include "platform/xml/schema/CXMLSchemaModelGroup.h"
#include "platform/xml/schema/XmlSchemaValueChecker.h"

namespace {

// Deeper schema documents are refused: libxml2 reads documents no deeper
// than this, and copying a tree recurses over its depth.
constexpr int kMaxSchemaDepth = 256;

// A document of its own holding a copy of the schema element, with the
// namespace declarations in scope on the element repeated on the copy.
xmlDocPtr CopyOfSchema(xmlNodePtr schemaElement)
{
    // Copying only the element would lose the namespaces it inherits from ancestors. So each
    // in-scope prefix not already resolvable on the copy is redeclared there, and QName attribute
    // values keep their meaning.
    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr copy = xmlDocCopyNode(schemaElement, document, 1);
    xmlDocSetRootElement(document, copy);
    xmlNsPtr* inScope = xmlGetNsList(schemaElement->doc, schemaElement);
    for (xmlNsPtr* declaration = inScope; declaration && *declaration; ++declaration) {
        if (!xmlSearchNs(document, copy, (*declaration)->prefix))
            xmlNewNs(copy, (*declaration)->href, (*declaration)->prefix);
    }
    xmlFree(inScope);
    return document;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

HRESULT CheckSchemaElement(const std::string& namespaceURI, xmlNodePtr schemaElement)
{
    // A null element gives an empty name and so the "holds no schema" message; any other
    // non-schema root is named in the error.
    if (!xml_schema_nodes::IsXsd(schemaElement, "schema")) {
        std::string name = schemaElement ? xml_text::NodeName(schemaElement) : "";
        return error_info::Fail(E_FAIL, name.empty()
                                            ? "The document holds no schema"
                                            : "The document is not an XML Schema: its root element " +
                                                  Quoted(name) + " is not an xs:schema element");
    }
    // Checked before CopyOfSchema copies the tree. SubtreeDepth returns at most kMaxSchemaDepth +
    // 1, which is enough to tell that the limit was passed.
    if (xml_schema_nodes::SubtreeDepth(schemaElement, kMaxSchemaDepth) > kMaxSchemaDepth)
        return error_info::Fail(
            E_FAIL, "The schema nests elements deeper than " + std::to_string(kMaxSchemaDepth) + " levels");
    std::string targetNamespace = xml_schema_nodes::Attribute(schemaElement, "targetNamespace").value_or("");
    // An empty namespaceURI accepts any targetNamespace. Otherwise they must match exactly: adding
    // for "urn:a" a schema with no targetNamespace fails, quoting ''.
    if (!namespaceURI.empty() && namespaceURI != targetNamespace)
        return error_info::Fail(E_FAIL, "The schema's targetNamespace " + Quoted(targetNamespace) +
                                            " is not the namespace " + Quoted(namespaceURI) +
                                            " it is added for");
    return S_OK;
}

}  // namespace

XmlSchemaSet* XmlSchemaSet::Create()
{
    return new XmlSchemaSet();
}

XmlSchemaSet::XmlSchemaSet()
{
    xmlSchemaInitTypes();
}

XmlSchemaSet::~XmlSchemaSet() = default;

void XmlSchemaSet::release()
{
    // Deletes the set, and every object it owns, when the last reference goes.
    if (--references_ == 0) delete this;
}

HRESULT XmlSchemaSet::add(const std::string& namespaceURI, xmlNodePtr schemaElement)
{
    HRESULT hr = CheckSchemaElement(namespaceURI, schemaElement);
    if (FAILED(hr)) return hr;
    xmlDocPtr document = CopyOfSchema(schemaElement);
    // Read from the copy, which CheckSchemaElement has shown to be an xs:schema.
    std::string targetNamespace = xml_schema_nodes::TargetNamespaceOf(xmlDocGetRootElement(document));

    std::vector<XmlSchemaValueChecker::Source> sources;
    // The schema being replaced is left out, so only the new document is compiled for its
    // namespace. The new document always goes last.
    for (const auto& [schemaNamespace, schema] : schemas_)
        if (schemaNamespace != targetNamespace) sources.push_back({schemaNamespace, schema->document()});
    sources.push_back({targetNamespace, document});
    std::string problem;
    std::unique_ptr<XmlSchemaValueChecker> checker = XmlSchemaValueChecker::Compile(sources, problem);
    // On failure only the copy is freed; schemas_ and checker_ are unchanged.
    if (!checker) {
        xmlFreeDoc(document);
        return error_info::Fail(
            E_FAIL, "The schema for namespace " + Quoted(targetNamespace) + " is not valid: " + problem);
    }

    // A CXMLSchema replaced below is not deleted here; owned_ keeps it until the set is destroyed.
    CXMLSchema* schema = make<CXMLSchema>(document);
    auto existing = std::find_if(schemas_.begin(), schemas_.end(),
                                 [&](const auto& entry) { return entry.first == targetNamespace; });
    // Replacing in place keeps insertion order, so namespaceAt indices of other schemas do not
    // shift.
    if (existing != schemas_.end())
        existing->second = schema;
    else
        schemas_.emplace_back(targetNamespace, schema);
    // The checker is swapped only after the whole set compiled, so isValid always uses the checker
    // of the last accepted set.
    checker_ = std::move(checker);
    return S_OK;
}

CXMLSchema* XmlSchemaSet::schemaFor(const std::string& namespaceURI) const
{
    for (const auto& [schemaNamespace, schema] : schemas_)
        if (schemaNamespace == namespaceURI) return schema;
    return nullptr;
}

ISchemaType* XmlSchemaSet::findType(const QualifiedName& name)
{
    // Names in the schema namespace never consult added schemas.
    if (name.namespaceURI == xml_schema_nodes::kXsdNamespace) return builtinType(name.localName);
    CXMLSchema* schema = schemaFor(name.namespaceURI);
    return schema ? schema->typeNamed(name.localName) : nullptr;
}

ISchemaElement* XmlSchemaSet::findElement(const QualifiedName& name)
{
    CXMLSchema* schema = schemaFor(name.namespaceURI);
    return schema ? schema->elementNamed(name.localName) : nullptr;
}

ISchemaAttribute* XmlSchemaSet::findAttribute(const QualifiedName& name)
{
    CXMLSchema* schema = schemaFor(name.namespaceURI);
    return schema ? schema->attributeNamed(name.localName) : nullptr;
}

ISchemaAttributeGroup* XmlSchemaSet::findAttributeGroup(const QualifiedName& name)
{
    CXMLSchema* schema = schemaFor(name.namespaceURI);
    return schema ? schema->attributeGroupNamed(name.localName) : nullptr;
}

ISchemaModelGroup* XmlSchemaSet::findModelGroup(const QualifiedName& name)
{
    CXMLSchema* schema = schemaFor(name.namespaceURI);
    return schema ? schema->modelGroupNamed(name.localName) : nullptr;
}

ISchemaType* XmlSchemaSet::builtinType(const std::string& localName)
{
    // Only names libxml2 knows are cached; an unknown name is looked up again on each call and
    // returns null.
    auto found = builtins_.find(localName);
    if (found != builtins_.end()) return found->second;
    xmlSchemaTypePtr type =
        xmlSchemaGetPredefinedType(xml_text::ToXml(localName), BAD_CAST xml_schema_nodes::kXsdNamespace);
    if (!type) return nullptr;
    CXMLSchemaBuiltinType* builtin = make<CXMLSchemaBuiltinType>(localName, type);
    builtins_.emplace(localName, builtin);
    return builtin;
}

ISchemaModelGroup* XmlSchemaSet::emptyModelGroup()
{
    // One shared empty group, made on first request.
    if (!emptyModelGroup_) emptyModelGroup_ = make<CXMLSchemaModelGroup>(nullptr, nullptr);
    return emptyModelGroup_;
}

bool XmlSchemaSet::isValid(xmlNodePtr simpleTypeDefinition, const std::string& text)
{
    // Before any schema has been added there is no checker, and every text passes.
    return !checker_ || checker_->isValid(simpleTypeDefinition, text);
}
