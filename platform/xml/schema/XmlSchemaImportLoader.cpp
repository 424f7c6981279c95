/*
 * Replaces libxml2's process-wide external entity loader with one that answers only the URLs in a
 * map of in-memory documents, and puts the earlier loader back on destruction. The map pointer is
 * thread-local, so on any other thread Load finds no map and hands the request to the loader saved
 * at construction.
 */
#include "platform/xml/schema/XmlSchemaImportLoader.h"

#include <libxml/parserInternals.h>

namespace {

thread_local const std::map<std::string, std::string>* servedDocuments = nullptr;
xmlExternalEntityLoader otherThreadsLoader = nullptr;

}  // namespace

XmlSchemaImportLoader::XmlSchemaImportLoader(const std::map<std::string, std::string>& documentsByUrl)
    : documentsByUrl_(documentsByUrl), previous_(xmlGetExternalEntityLoader())
{
    // Load is static, so it reaches the map only through this pointer; the member is a reference,
    // so the caller's map must outlive this loader.
    servedDocuments = &documentsByUrl_;
    otherThreadsLoader = previous_;
    xmlSetExternalEntityLoader(&XmlSchemaImportLoader::Load);
}

XmlSchemaImportLoader::~XmlSchemaImportLoader()
{
    xmlSetExternalEntityLoader(previous_);
    servedDocuments = nullptr;
}

xmlParserInputPtr XmlSchemaImportLoader::Load(const char* url, const char* id, xmlParserCtxtPtr parser)
{
    if (!servedDocuments) return otherThreadsLoader ? otherThreadsLoader(url, id, parser) : nullptr;
    if (!url || !parser) return nullptr;
    auto found = servedDocuments->find(url);
    // A URL missing from the map loads nothing and is not passed to the saved loader.
    if (found == servedDocuments->end()) return nullptr;
    xmlParserInputPtr input =
        xmlNewStringInputStream(parser, reinterpret_cast<const xmlChar*>(found->second.c_str()));
    // The input is named after the requested URL rather than left unnamed.
    if (input) input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
    return input;
}
