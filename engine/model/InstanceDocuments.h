#pragma once
#include <string>

#include "platform/browser/IHTMLElement.h"
#include "platform/com/ComPtr.h"

struct IXMLDOMDocument;

// The documents of a model's data: instances, and the schemas and instance
// sources a page names.
namespace instance_documents {

// A new document with the settings of instance data: synchronous, no
// external entities, no validation, white space kept.
ComPtr<IXMLDOMDocument> NewInstanceDocument();

// The document at `uri` resolved against the page of `element`; empty when
// it cannot be read or parsed, or when a page from the network names a
// local file.
ComPtr<IXMLDOMDocument> LoadPageDocument(IHTMLElement* element, const std::string& uri);

// `text` parsed as an XML document with the settings of instance data,
// after the namespace declarations in scope at `element` have been copied
// onto its first start tag; empty, with the parser's reason in `failure`,
// when it is not well-formed.
ComPtr<IXMLDOMDocument> LoadInlineText(const std::string& text, IHTMLElement* element, std::string* failure);

}  // namespace instance_documents
