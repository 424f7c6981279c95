/*
 * Creates and loads the XML documents behind a model's instance data. Both loaders build on
 * NewInstanceDocument, so a document from the page and one from inline text get the same parser
 * settings. Each loader returns an empty pointer instead of an error code, and only the inline
 * loader reports a reason.
 */
#include "engine/model/InstanceDocuments.h"

#include "engine/framework/ElementLookup.h"
#include "engine/model/CInstance.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/Url.h"
#include "platform/net/UrlAccessPolicy.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/IXMLDOMParseError.h"

namespace instance_documents {

ComPtr<IXMLDOMDocument> NewInstanceDocument()
{
    ComPtr<IXMLDOMDocument> document;
    // No document can be made, so callers get an empty pointer, the same as for a parse failure.
    if (FAILED(CreateInstance("Msxml2.FreeThreadedDOMDocument.4.0", document))) return {};
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    document->put_preserveWhiteSpace(VARIANT_TRUE);
    return document;
}

ComPtr<IXMLDOMDocument> LoadPageDocument(IHTMLElement* element, const std::string& uri)
{
    const std::string page = element_lookup::PageUrlOf(element);
    // A reference that cannot be resolved is tried as written.
    const std::string resolved = Url::Resolve(page, uri).value_or(uri);
    // The access check runs on the resolved address, before any document is created.
    if (!url_access_policy::MayRead(page, resolved)) return {};
    ComPtr<IXMLDOMDocument> document = NewInstanceDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (!document || FAILED(document->load(Variant(resolved), &loaded)) || !IsTrue(loaded)) {
        // The error information of the failed load is taken and dropped, and the caller sees only
        // the empty result.
        error_info::Take();
        return {};
    }
    return document;
}

ComPtr<IXMLDOMDocument> LoadInlineText(const std::string& text, IHTMLElement* element, std::string* failure)
{
    ComPtr<IXMLDOMDocument> document = NewInstanceDocument();
    // `failure` stays as it was when no document can be made.
    if (!document) return {};
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->loadXML(BStr(CInstance::WithNamespacesInScope(text, element)), &loaded);
    if (SUCCEEDED(hr) && IsTrue(loaded)) return document;
    // Error information set by the load takes precedence. Otherwise the parser's own reason is
    // used, which stays empty when it cannot be read.
    std::string reason = error_info::Take();
    if (reason.empty()) {
        ComPtr<IXMLDOMParseError> parseError;
        BStr parserReason;
        if (SUCCEEDED(document->get_parseError(parseError.put())) && parseError)
            parseError->get_reason(&parserReason);
        reason = parserReason.str();
    }
    if (failure) *failure = reason;
    return {};
}

}  // namespace instance_documents
