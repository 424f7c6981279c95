#pragma once
#include "platform/xml/dom/IXMLDOMElement.h"
#include "platform/xml/dom/IXMLDOMParseError.h"
#include "platform/xml/dom/IXMLDOMProcessingInstruction.h"
#include "platform/xml/dom/IXMLDOMText.h"

enum XMLReadyState : long {
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4
};

// An XML document ("Msxml2.DOMDocument.4.0", "Msxml2.FreeThreadedDOMDocument.4.0").
struct IXMLDOMDocument : IXMLDOMNode {
    static constexpr IID iid{0x701016b9, 0x801f, 0x47be, {0xbf, 0x0e, 0xeb, 0xd1, 0x0b, 0x76, 0xb2, 0xb9}};
    using Base = IXMLDOMNode;

    virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT putref_documentElement(IXMLDOMElement* element) = 0;
    virtual HRESULT createElement(const BStr& tagName, IXMLDOMElement** element) = 0;
    // type is a DOMNodeType; the name may be qualified.
    virtual HRESULT createNode(const Variant& type, const BStr& name, const BStr& namespaceURI,
                               IXMLDOMNode** node) = 0;
    virtual HRESULT createTextNode(const BStr& data, IXMLDOMText** text) = 0;
    virtual HRESULT createCDATASection(const BStr& data, IXMLDOMText** section) = 0;
    virtual HRESULT createComment(const BStr& data, IXMLDOMNode** comment) = 0;
    virtual HRESULT createProcessingInstruction(const BStr& target, const BStr& data,
                                                IXMLDOMProcessingInstruction** instruction) = 0;
    virtual HRESULT createAttribute(const BStr& name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT createDocumentFragment(IXMLDOMNode** fragment) = 0;
    virtual HRESULT getElementsByTagName(const BStr& name, IXMLDOMNodeList** elements) = 0;

    // load: a URL (file:, res:, http:, or a local path); *succeeded false
    // when it cannot be fetched or parsed, with error information and
    // parseError set. A load always completes before it returns, also with
    // async true, and readyState is then 4.
    virtual HRESULT load(const Variant& source, VARIANT_BOOL* succeeded) = 0;
    virtual HRESULT loadXML(const BStr& text, VARIANT_BOOL* succeeded) = 0;
    // To another document (VT_DISPATCH/VT_UNKNOWN): a deep copy into it. To
    // a string: the file: URL or path that receives the serialisation.
    virtual HRESULT save(const Variant& destination) = 0;
    virtual HRESULT get_readyState(long* state) = 0;
    virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
    virtual HRESULT get_url(BStr* url) = 0;

    virtual HRESULT get_async(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_async(VARIANT_BOOL value) = 0;
    virtual HRESULT get_validateOnParse(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL value) = 0;
    // false (the setting every caller uses) means that no DTD and no
    // external entity is ever fetched; true still never reaches the network.
    virtual HRESULT get_resolveExternals(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL value) = 0;
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL value) = 0;

    // "SelectionNamespaces" ("xmlns:a='…' xmlns:b='…'") and
    // "SelectionLanguage" ("XPath").
    virtual HRESULT setProperty(const BStr& name, const Variant& value) = 0;
    virtual HRESULT getProperty(const BStr& name, Variant* value) = 0;

protected:
    ~IXMLDOMDocument() = default;
};
