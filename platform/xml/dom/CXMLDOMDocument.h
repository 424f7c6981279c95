#pragma once
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/ComObject.h"
#include "platform/xml/dom/IXMLDOMDocument.h"
#include "platform/xml/dom/XmlNodeMembers.h"
#include "platform/xml/dom/XmlParser.h"
#include "platform/xml/dom/XmlXPath.h"

class XmlTree;

// An XML document. Registered as "Msxml2.DOMDocument.4.0" and
// "Msxml2.FreeThreadedDOMDocument.4.0" (and their version-independent ids).
// Loads always finish before they return. Content that a load or a save
// into this document replaces stays readable through node objects that still
// point into it, but no longer belongs to the document.
class CXMLDOMDocument final : public XmlNodeMembers<CXMLDOMDocument, ComObject<IXMLDOMDocument>> {
public:
    static const CLSID clsid;

    CXMLDOMDocument();
    ~CXMLDOMDocument() override;

    // A document object over a libxml2 document that someone else owns and
    // frees (nodes met during an XSLT run, for example).
    static ComPtr<CXMLDOMDocument> OverForeignDocument(xmlDocPtr document);
    // A document object that takes over a libxml2 document.
    static ComPtr<CXMLDOMDocument> Adopting(xmlDocPtr document);

    // The document object behind an interface of ours, or null.
    static CXMLDOMDocument* From(IUnknown* object);

    xmlNodePtr liveNode() const;
    IXMLDOMNode* asNode() { return this; }
    CXMLDOMDocument& documentObject() { return *this; }
    const std::shared_ptr<XmlTree>& tree() const { return tree_; }
    const xml_xpath::NamespaceBindings& selectionNamespaces() const { return selectionNamespaces_; }
    // A copy of this document: settings, and the content when `deep`.
    ComPtr<CXMLDOMDocument> clone(bool deep);

    HRESULT get_documentElement(IXMLDOMElement** element) override;
    HRESULT putref_documentElement(IXMLDOMElement* element) override;
    HRESULT createElement(const BStr& tagName, IXMLDOMElement** element) override;
    HRESULT createNode(const Variant& type, const BStr& name, const BStr& namespaceURI,
                       IXMLDOMNode** node) override;
    HRESULT createTextNode(const BStr& data, IXMLDOMText** text) override;
    HRESULT createCDATASection(const BStr& data, IXMLDOMText** section) override;
    HRESULT createComment(const BStr& data, IXMLDOMNode** comment) override;
    HRESULT createProcessingInstruction(const BStr& target, const BStr& data,
                                        IXMLDOMProcessingInstruction** instruction) override;
    HRESULT createAttribute(const BStr& name, IXMLDOMAttribute** attribute) override;
    HRESULT createDocumentFragment(IXMLDOMNode** fragment) override;
    HRESULT getElementsByTagName(const BStr& name, IXMLDOMNodeList** elements) override;

    HRESULT load(const Variant& source, VARIANT_BOOL* succeeded) override;
    HRESULT loadXML(const BStr& text, VARIANT_BOOL* succeeded) override;
    HRESULT save(const Variant& destination) override;
    HRESULT get_readyState(long* state) override;
    HRESULT get_parseError(IXMLDOMParseError** error) override;
    HRESULT get_url(BStr* url) override;

    HRESULT get_async(VARIANT_BOOL* value) override;
    HRESULT put_async(VARIANT_BOOL value) override;
    HRESULT get_validateOnParse(VARIANT_BOOL* value) override;
    HRESULT put_validateOnParse(VARIANT_BOOL value) override;
    HRESULT get_resolveExternals(VARIANT_BOOL* value) override;
    HRESULT put_resolveExternals(VARIANT_BOOL value) override;
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* value) override;
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL value) override;

    HRESULT setProperty(const BStr& name, const Variant& value) override;
    HRESULT getProperty(const BStr& name, Variant* value) override;

private:
    enum class Ownership { Owning, Borrowing };
    CXMLDOMDocument(xmlDocPtr document, Ownership ownership);

    // Parses and, on success, takes the result as the new content; on
    // failure the document is left empty.
    HRESULT loadBytes(std::string_view bytes, bool alreadyDecoded, const std::string& url,
                      VARIANT_BOOL* succeeded);
    HRESULT failLoad(const xml_parser::ParseFailure& failure, const std::string& message,
                     VARIANT_BOOL* succeeded);
    void replaceContent(xmlDocPtr document);
    // The current libxml2 document; when it is gone, null with error information set.
    xmlDocPtr document();
    HRESULT saveToFile(const std::string& url);
    HRESULT createDetached(xmlNodePtr node, IXMLDOMNode** out);

    std::shared_ptr<XmlTree> tree_;
    xml_parser::ParseFailure lastParse_;
    std::string url_;
    std::string selectionNamespacesText_;
    xml_xpath::NamespaceBindings selectionNamespaces_;
    std::map<std::string, Variant> otherProperties_;
    bool async_ = true;
    bool validateOnParse_ = true;
    bool resolveExternals_ = false;
    bool preserveWhiteSpace_ = false;
};
