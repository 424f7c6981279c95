/*
 * Checks text against user simple types by compiling one generated schema with libxml2. Each
 * source document is served from memory at a location derived from its index, and the generated
 * schema imports all of them. Each xs:simpleType becomes a global element whose content has that
 * type. isValid builds a one-element document around the text, validates it against that element,
 * and remembers the answer per element and text. The import loader and error capture are in effect
 * only while Compile runs.
 */
#include "platform/xml/schema/XmlSchemaValueChecker.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/xml/dom/XmlText.h"
#include "platform/xml/schema/XmlSchemaImportLoader.h"
#include "platform/xml/schema/XmlSchemaNodes.h"

using xml_schema_nodes::IsXsd;
using xml_schema_nodes::kXsdNamespace;

namespace {

constexpr const char* kValueNamespace = "urn:vqforms:schema-value-check";
// Bounds the remembered results; when the limit is reached the whole cache is cleared, not single
// entries.
constexpr std::size_t kRememberedResults = 4096;

std::string LocationOf(std::size_t index)
{
    // Index 0 gives a location ending in "/0". The served map and the generated imports both use
    // this function with the same index, so each import names the document served for it.
    return "vqschema:///" + std::to_string(index);
}

// Where each target namespace of the set can be read from.
std::map<std::string, std::string> LocationsByNamespace(
    const std::vector<XmlSchemaValueChecker::Source>& sources)
{
    std::map<std::string, std::string> locations;
    // If two sources share a namespace, emplace keeps the lower index.
    for (std::size_t i = 0; i < sources.size(); ++i)
        locations.emplace(sources[i].targetNamespace, LocationOf(i));
    return locations;
}

// Points each xs:import at the set's copy of the imported namespace, or at
// nothing when the set has none; includes and redefinitions are dropped,
// since nothing outside the set is read.
void RewriteReferences(xmlNodePtr schema, const std::map<std::string, std::string>& locations)
{
    xmlNodePtr child = xml_schema_nodes::FirstXsdChild(schema);
    while (child) {
        // Taken before the child may be unlinked and freed.
        xmlNodePtr next = xml_schema_nodes::NextXsd(child->next);
        if (IsXsd(child, "include") || IsXsd(child, "redefine")) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (IsXsd(child, "import")) {
            // An import without a namespace attribute is matched to the no-namespace schema under
            // "".
            auto found = locations.find(xml_schema_nodes::Attribute(child, "namespace").value_or(""));
            if (found == locations.end())
                xmlUnsetProp(child, BAD_CAST "schemaLocation");
            else
                xmlSetProp(child, BAD_CAST "schemaLocation", xml_text::ToXml(found->second));
        }
        child = next;
    }
}

std::string SerializedForImport(xmlDocPtr document, const std::map<std::string, std::string>& locations)
{
    // The rewrite works on a copy, so the set's own document is not changed.
    xmlDocPtr copy = xmlCopyDoc(document, 1);
    RewriteReferences(xmlDocGetRootElement(copy), locations);
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(copy, &bytes, &size);
    // A failed dump leaves bytes null, giving empty text.
    std::string text(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
    xmlFree(bytes);
    xmlFreeDoc(copy);
    return text;
}

// Every xs:simpleType of the schema in document order, without descending
// into the parts that are not compiled.
std::vector<xmlNodePtr> SimpleTypeDefinitions(xmlNodePtr schema)
{
    std::vector<xmlNodePtr> found;
    std::vector<xmlNodePtr> pending;
    // Include, redefine and import are the children the served copy drops or rewrites, so simple
    // types under them would not be in the compiled schema.
    for (xmlNodePtr child = xml_schema_nodes::FirstXsdChild(schema); child;
         child = xml_schema_nodes::NextXsd(child->next))
        if (!IsXsd(child, "include") && !IsXsd(child, "redefine") && !IsXsd(child, "import"))
            pending.push_back(child);
    // pending is a stack; reversing it and pushing children in reverse makes pops come in document
    // order. Top-level A then B, with A holding C, gives A, C, B.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        // The walk keeps going inside a simple type, so nested anonymous simple types, for
        // instance in a list or restriction, are found too.
        if (IsXsd(node, "simpleType")) found.push_back(node);
        std::vector<xmlNodePtr> children;
        for (xmlNodePtr child = xml_schema_nodes::FirstXsdChild(node); child;
             child = xml_schema_nodes::NextXsd(child->next))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

// A copy of an anonymous simple type for the generated schema, carrying the
// namespace declarations in scope on the original so that its QNames mean
// what they meant there.
xmlNodePtr CopyWithNamespaces(xmlNodePtr definition, xmlDocPtr target)
{
    xmlNodePtr copy = xmlDocCopyNode(definition, target, 1);
    xmlNsPtr* inScope = xmlGetNsList(definition->doc, definition);
    for (xmlNsPtr* declaration = inScope; declaration && *declaration; ++declaration) {
        bool declaredOnCopy = false;
        for (xmlNsPtr own = copy->nsDef; own; own = own->next)
            declaredOnCopy = declaredOnCopy || xmlStrEqual(own->prefix, (*declaration)->prefix);
        if (!declaredOnCopy) xmlNewNs(copy, (*declaration)->href, (*declaration)->prefix);
    }
    xmlFree(inScope);
    return copy;
}

class GeneratedSchema {
public:
    explicit GeneratedSchema(xmlDocPtr document) : document_(document)
    {
        root_ = xmlNewDocNode(document_, nullptr, BAD_CAST "schema", nullptr);
        xs_ = xmlNewNs(root_, BAD_CAST kXsdNamespace, BAD_CAST "xs");
        xmlSetNs(root_, xs_);
        xmlDocSetRootElement(document_, root_);
        // The generated elements live in this namespace, which isValid gives the root of each
        // checked document.
        xmlNewProp(root_, BAD_CAST "targetNamespace", BAD_CAST kValueNamespace);
    }

    // Imports the namespace and returns the prefix its QNames take ("" for none).
    std::string import(std::size_t index, const std::string& targetNamespace)
    {
        xmlNodePtr import = xmlNewChild(root_, xs_, BAD_CAST "import", nullptr);
        if (!targetNamespace.empty())
            xmlNewProp(import, BAD_CAST "namespace", xml_text::ToXml(targetNamespace));
        xmlNewProp(import, BAD_CAST "schemaLocation", xml_text::ToXml(LocationOf(index)));
        // A no-namespace schema is imported without a namespace attribute and its types are
        // referenced unprefixed. Otherwise index 3 gets prefix "n3", declared on the root.
        if (targetNamespace.empty()) return "";
        std::string prefix = "n" + std::to_string(index);
        xmlNewNs(root_, xml_text::ToXml(targetNamespace), xml_text::ToXml(prefix));
        return prefix;
    }

    // Declares an element of the type and returns its name.
    std::string declare(xmlNodePtr definition, const std::string& prefix)
    {
        // Names run t0, t1, … across all sources in declaration order, so each simple type gets
        // its own element.
        std::string name = "t" + std::to_string(count_++);
        xmlNodePtr element = xmlNewChild(root_, xs_, BAD_CAST "element", nullptr);
        xmlNewProp(element, BAD_CAST "name", xml_text::ToXml(name));
        std::optional<std::string> typeName = xml_schema_nodes::Attribute(definition, "name");
        // Only a named type directly under xs:schema is global and can be referenced by type. Any
        // other definition is copied inline as an anonymous type, so its name attribute is
        // removed.
        if (typeName && IsXsd(definition->parent, "schema")) {
            std::string reference = prefix.empty() ? *typeName : prefix + ":" + *typeName;
            xmlNewProp(element, BAD_CAST "type", xml_text::ToXml(reference));
        } else {
            xmlNodePtr copy = CopyWithNamespaces(definition, document_);
            xmlUnsetProp(copy, BAD_CAST "name");
            xmlAddChild(element, copy);
        }
        return name;
    }

private:
    xmlDocPtr document_;
    xmlNodePtr root_;
    xmlNsPtr xs_;
    std::size_t count_ = 0;
};

// Keeps the first error of a compilation, with where it was found.
void KeepFirstError(void* context, xmlErrorPtr error)
{
    auto* problem = static_cast<std::string*>(context);
    // Warnings are skipped and errors after the first are ignored.
    if (!problem->empty() || !error || error->level < XML_ERR_ERROR) return;
    std::string message = error->message ? error->message : "unknown error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    *problem = message;
    if (error->line > 0) *problem += " (line " + std::to_string(error->line) + ")";
}

// Used during validation: a rejected value is a normal result, and the verdict comes from the
// return code.
void IgnoreError(void*, xmlErrorPtr) {}

// Errors libxml2 raises outside the schema parser's own reporting (a
// pattern that does not compile, for example) join the compilation's
// problem instead of reaching standard error.
class ScopedErrorCapture {
public:
    // Saves libxml2's current structured error handler and context and restores them when the
    // scope ends.
    explicit ScopedErrorCapture(std::string& problem)
        : previousHandler_(xmlStructuredError), previousContext_(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(&problem, KeepFirstError);
    }
    ~ScopedErrorCapture() { xmlSetStructuredErrorFunc(previousContext_, previousHandler_); }
    ScopedErrorCapture(const ScopedErrorCapture&) = delete;
    ScopedErrorCapture& operator=(const ScopedErrorCapture&) = delete;

private:
    xmlStructuredErrorFunc previousHandler_;
    void* previousContext_;
};

}  // namespace

std::unique_ptr<XmlSchemaValueChecker> XmlSchemaValueChecker::Compile(const std::vector<Source>& sources,
                                                                      std::string& problem)
{
    // generated_ is set before GeneratedSchema writes into it. If Compile fails, the unique_ptr
    // destroys the checker, which frees that document.
    std::unique_ptr<XmlSchemaValueChecker> checker(new XmlSchemaValueChecker());
    std::map<std::string, std::string> locations = LocationsByNamespace(sources);
    std::map<std::string, std::string> documentsByUrl;
    checker->generated_ = xmlNewDoc(BAD_CAST "1.0");
    GeneratedSchema generated(checker->generated_);
    std::vector<std::string> prefixes;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Each source is served as a rewritten copy in which imports point only at other served
        // documents.
        documentsByUrl.emplace(LocationOf(i), SerializedForImport(sources[i].document, locations));
        prefixes.push_back(generated.import(i, sources[i].targetNamespace));
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Keys are nodes of the source documents, the same nodes the set later passes to isValid.
        for (xmlNodePtr definition : SimpleTypeDefinitions(xmlDocGetRootElement(sources[i].document)))
            checker->elementNames_.emplace(definition, generated.declare(definition, prefixes[i]));
    }

    // Both objects stay in effect until Compile returns, covering the loading of every import
    // during xmlSchemaParse.
    XmlSchemaImportLoader loader(documentsByUrl);
    ScopedErrorCapture capture(problem);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(checker->generated_);
    // Parser reports go to the same first-error keeper, so problem holds whichever error came
    // first.
    xmlSchemaSetParserStructuredErrors(parser, KeepFirstError, &problem);
    checker->schema_ = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!checker->schema_) {
        // Fallback for a compile failure that raised no error-level report.
        if (problem.empty()) problem = "the schema does not compile";
        return nullptr;
    }
    checker->validation_ = xmlSchemaNewValidCtxt(checker->schema_);
    // Validation reports are discarded.
    xmlSchemaSetValidStructuredErrors(checker->validation_, IgnoreError, nullptr);
    return checker;
}

XmlSchemaValueChecker::~XmlSchemaValueChecker()
{
    if (validation_) xmlSchemaFreeValidCtxt(validation_);
    if (schema_) xmlSchemaFree(schema_);
    xmlFreeDoc(generated_);
}

bool XmlSchemaValueChecker::isValid(xmlNodePtr simpleTypeDefinition, const std::string& text)
{
    auto element = elementNames_.find(simpleTypeDefinition);
    // A node that was not compiled, unknown or under an include, redefine or import, accepts any
    // text.
    if (element == elementNames_.end()) return true;
    // XML text cannot contain a NUL character, so such text is rejected without validating.
    if (text.find('\0') != std::string::npos) return false;
    // Element names are "t" plus digits and hold no newline, so the first newline separates name
    // from text: "t4\nabc".
    std::string key = element->second + '\n' + text;
    auto remembered = results_.find(key);
    if (remembered != results_.end()) return remembered->second;

    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    // The root takes the generated element's name in the generated schema's namespace.
    xmlNodePtr root = xmlNewDocNode(document, nullptr, xml_text::ToXml(element->second), nullptr);
    xmlSetNs(root, xmlNewNs(root, BAD_CAST kValueNamespace, BAD_CAST "v"));
    xmlDocSetRootElement(document, root);
    // Built with an explicit length so the whole string becomes the text node.
    xmlAddChild(root, xmlNewDocTextLen(document, xml_text::ToXml(text), static_cast<int>(text.size())));
    // Only a zero return counts as valid; errors of any sign count as invalid.
    bool valid = xmlSchemaValidateDoc(validation_, document) == 0;
    xmlFreeDoc(document);

    // Clear everything when full, then remember this result.
    if (results_.size() >= kRememberedResults) results_.clear();
    results_.emplace(std::move(key), valid);
    return valid;
}
