#pragma once
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/xml/dom/IXMLDOMParseError.h"
#include "platform/xml/dom/XmlParser.h"

// The outcome of one load, fixed when the load finished.
class CXMLDOMParseError : public DispatchObject<CXMLDOMParseError, ComObject<IXMLDOMParseError>> {
public:
    CXMLDOMParseError(xml_parser::ParseFailure failure, std::string url);

    HRESULT get_errorCode(long* code) override;
    HRESULT get_reason(BStr* reason) override;
    HRESULT get_line(long* line) override;
    HRESULT get_linepos(long* position) override;
    HRESULT get_url(BStr* url) override;

    // "errorCode", "reason", "line", "linepos", "url".
    static const DispatchTable<CXMLDOMParseError>& Members();

private:
    xml_parser::ParseFailure failure_;
    std::string url_;
};
