#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/com/ComObject.h"
#include "platform/xml/sax/ISAXContentHandler.h"
#include "platform/xml/sax/ISAXDTDHandler.h"
#include "platform/xml/sax/ISAXEntityResolver.h"
#include "platform/xml/sax/ISAXErrorHandler.h"
#include "platform/xml/sax/ISAXXMLReader.h"

class SaxParseRun;

// The SAX reader ("Msxml2.SAXXMLReader.4.0", "Msxml2.SAXXMLReader"). Every
// known feature is accepted and remembered; only "namespaces" and
// "namespace-prefixes" change what is reported. External entities and DTDs
// are never loaded whatever the entity features say, and errors are always
// reported exhaustively. See SaxParseRun for how a document is reported.
class CSAXXMLReader final : public ComObject<ISAXXMLReader> {
public:
    static const CLSID clsid;

    CSAXXMLReader();

    HRESULT getFeature(const BStr& name, VARIANT_BOOL* value) override;
    HRESULT putFeature(const BStr& name, VARIANT_BOOL value) override;
    HRESULT getProperty(const BStr& name, Variant* value) override;
    HRESULT putProperty(const BStr& name, const Variant& value) override;
    HRESULT getContentHandler(ISAXContentHandler** handler) override;
    HRESULT putContentHandler(ISAXContentHandler* handler) override;
    HRESULT getDTDHandler(ISAXDTDHandler** handler) override;
    HRESULT putDTDHandler(ISAXDTDHandler* handler) override;
    HRESULT getEntityResolver(ISAXEntityResolver** resolver) override;
    HRESULT putEntityResolver(ISAXEntityResolver* resolver) override;
    HRESULT getErrorHandler(ISAXErrorHandler** handler) override;
    HRESULT putErrorHandler(ISAXErrorHandler* handler) override;
    HRESULT parse(const Variant& input) override;
    HRESULT parseURL(const BStr& url) override;

private:
    HRESULT parseObject(IUnknown* object);
    HRESULT run(std::string_view bytes, bool alreadyDecoded);
    HRESULT withParseRun(const std::function<HRESULT(SaxParseRun&)>& parse);

    std::map<std::string, bool> features_;
    ComPtr<ISAXContentHandler> contentHandler_;
    ComPtr<ISAXDTDHandler> dtdHandler_;
    ComPtr<ISAXEntityResolver> entityResolver_;
    ComPtr<ISAXErrorHandler> errorHandler_;
    bool parsing_ = false;
};
