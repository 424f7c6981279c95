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

}  // namespace instance_documents
