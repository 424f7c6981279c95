#pragma once
#include <libxml/xmlschemas.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Checks texts against the user-defined simple types of a set of schema
// documents with libxml2's XML Schema validator. The documents are compiled
// once, together with a generated schema that declares one element per
// simple type (named or anonymous); a text is checked by validating a
// one-element document of that element. Results are remembered per type and
// text.
class XmlSchemaValueChecker {
public:
    struct Source {
        std::string targetNamespace;
        xmlDocPtr document;  // stays owned by the caller and must outlive the checker
    };

    // The compiled set, or null with the reason when a document does not compile.
    static std::unique_ptr<XmlSchemaValueChecker> Compile(const std::vector<Source>& sources,
                                                          std::string& problem);
    ~XmlSchemaValueChecker();
    XmlSchemaValueChecker(const XmlSchemaValueChecker&) = delete;
    XmlSchemaValueChecker& operator=(const XmlSchemaValueChecker&) = delete;

    // Whether the text is valid for the simple type defined by the node (an
    // xs:simpleType element of one of the sources). A type the checker does
    // not know passes.
    bool isValid(xmlNodePtr simpleTypeDefinition, const std::string& text);

private:
    XmlSchemaValueChecker() = default;

    xmlDocPtr generated_ = nullptr;
    xmlSchemaPtr schema_ = nullptr;
    xmlSchemaValidCtxtPtr validation_ = nullptr;
    std::unordered_map<xmlNodePtr, std::string> elementNames_;
    std::unordered_map<std::string, bool> results_;
};
