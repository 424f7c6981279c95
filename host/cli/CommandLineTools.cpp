/*
 * Helpers the commands share. OneLine flattens multi-line error text. SourceUrl and PageUrl turn a
 * name from the command line into an absolute path or URL. LoadDocument builds a document through
 * the DOM class, and PathOf names a node through libxml2. LoadDocument loads from SourceUrl's
 * result, and PageUrl builds on it.
 */
#include "host/cli/CommandLineTools.h"

#include <libxml/tree.h>

#include <filesystem>

#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/dom/XmlNodeBridge.h"

namespace command_line_tools {

std::string OneLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::string joined;
    for (char c : text) joined += c == '\n' ? std::string("; ") : std::string(1, c);
    return joined;
}

std::string SourceUrl(const std::string& file)
{
    // A name with a scheme, or one starting "file:", is taken as a URL already. Any other name is
    // resolved against the working folder.
    if (file.find("://") != std::string::npos || file.starts_with("file:")) return file;
    return std::filesystem::absolute(file).string();
}

std::string PageUrl(const std::string& page)
{
    const std::string source = SourceUrl(page);
    if (source.empty() || source.front() != '/') return source;
    std::string url = "file://";
    for (char c : source)
        url += c == ' ' ? std::string("%20") : c == '%' ? std::string("%25") : std::string(1, c);
    return url;
}

ComPtr<IXMLDOMDocument> LoadDocument(const std::string& file,
                                     const CommandLineNSResolver::Declarations& namespaces,
                                     bool preserveWhiteSpace, std::string& failure)
{
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(CreateInstance("Msxml2.DOMDocument.4.0", document))) {
        failure = "no XML document class: " + error_info::Take();
        return nullptr;
    }
    // The load is synchronous and fetches no external DTDs or entities. preserveWhiteSpace decides
    // whether whitespace-only text stays in the tree.
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_preserveWhiteSpace(ToVariantBool(preserveWhiteSpace));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->load(Variant(SourceUrl(file)), &loaded);
    if (!loaded) {
        failure = "cannot load " + file + ": " + error_info::Take();
        return nullptr;
    }
    std::string selection;
    // SelectionNamespaces takes one string of xmlns:p='uri' declarations separated by spaces;
    // selectNodes and selectSingleNode then accept the --ns prefixes.
    for (const auto& [prefix, uri] : namespaces) selection += "xmlns:" + prefix + "='" + uri + "' ";
    document->setProperty(BStr("SelectionNamespaces"), Variant(selection));
    return document;
}

std::string PathOf(IUnknown* node)
{
    xmlNodePtr libxmlNode = xml_bridge::NodeOf(node);
    if (!libxmlNode) return "(node)";
    // xmlGetNodePath allocates its result, which must be released with xmlFree.
    xmlChar* path = xmlGetNodePath(libxmlNode);
    std::string text = path ? reinterpret_cast<const char*>(path) : "(node)";
    xmlFree(path);
    return text;
}

}  // namespace command_line_tools
