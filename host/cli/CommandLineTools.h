#pragma once
#include <string>

#include "host/cli/CommandLineNSResolver.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

// What the vqforms commands share: reading their input document, naming
// nodes and reporting errors on one line.
namespace command_line_tools {

// Error descriptions may span lines; a command reports each on one.
std::string OneLine(std::string text);

// A file named on the command line is relative to the working folder.
std::string SourceUrl(const std::string& file);

// A page named on the command line: a URL as it is, a file as a file: URL.
std::string PageUrl(const std::string& page);

// Loads a document without fetching DTDs or entities, with the command
// line's namespaces for path selection. Null, with `failure` saying why, when
// it cannot be loaded.
ComPtr<IXMLDOMDocument> LoadDocument(const std::string& file,
                                     const CommandLineNSResolver::Declarations& namespaces,
                                     bool preserveWhiteSpace, std::string& failure);

// Where a node stands, as an XPath ("/order/row[2]/@id"); "(node)" for an
// object that is not a node of the XML layer.
std::string PathOf(IUnknown* node);

}  // namespace command_line_tools
