#pragma once
#include <libxml/parser.h>

#include <map>
#include <string>

// While it lives, libxml2 reads the documents it is given by their URLs
// (the imports between the schemas of one collection) and fetches nothing
// else on this thread. It replaces the process's external entity loader for
// its lifetime, so it is made only around one schema compilation.
class XmlSchemaImportLoader {
public:
    explicit XmlSchemaImportLoader(const std::map<std::string, std::string>& documentsByUrl);
    ~XmlSchemaImportLoader();
    XmlSchemaImportLoader(const XmlSchemaImportLoader&) = delete;
    XmlSchemaImportLoader& operator=(const XmlSchemaImportLoader&) = delete;

private:
    static xmlParserInputPtr Load(const char* url, const char* id, xmlParserCtxtPtr parser);

    const std::map<std::string, std::string>& documentsByUrl_;
    xmlExternalEntityLoader previous_;
};
